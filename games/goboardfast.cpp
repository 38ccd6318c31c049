/*
 * Keeps a Go position up to date move by move, so that legality, atari and capture tests read a
 * few counters instead of walking groups. play() puts the stone down through place(), which
 * updates the liberties around it and merges friendly groups, then removes enemy groups left with
 * none and sets the ko point. The counters are held under a group's label, one of its own stones,
 * so they must be reached through m_group. The list of empty points changes with every stone
 * placed or removed.
 */
#include "goboardfast.h"

namespace GoFast {

Board::Board()
{
    // Everything starts as border and the playable points are then opened, so looking at a
    // neighbour or diagonal of a playable point needs no bounds check.
    m_color.fill(Edge);
    for (int i = 0; i < kSize * kSize; ++i) {
        const int p = pointOf(i);
        m_color[p] = Empty;
        m_emptyIndex[p] = static_cast<std::int16_t>(m_emptyCount);
        m_empty[m_emptyCount++] = static_cast<std::int16_t>(p);
    }
}

// The stones go down in index order through place(), which never captures: a group may have no
// liberties for a moment, until its neighbours are merged in.
Board::Board(const GoGame& game)
    : Board()
{
    for (int i = 0; i < kSize * kSize; ++i) {
        if (game.at(i) != 0)
            place(pointOf(i), game.at(i));
    }
    m_toMove = wire(game.turn());
    m_passes = game.passes();
    // The one retake GoGame refuses is the single stone just captured by a single stone.
    const auto& before = game.previousHash();
    if (before && game.lastMove().isPoint() && game.passes() == 0) {
        const int last = pointOf(game.lastMove().index());
        int taken = 0, takenAt = -1;
        for (int i = 0; i < kSize * kSize; ++i) {
            if ((*before)[i] != 0 && game.at(i) == 0) {
                ++taken;
                takenAt = pointOf(i);
            }
        }
        // One stone vanished since the earlier position, and the last stone stands alone with a
        // single liberty, which is the point it captured on.
        if (taken == 1 && m_size[m_group[last]] == 1 && m_libs[m_group[last]] == 1)
            m_ko = takenAt;
    }
    m_last = game.lastMove().isPoint() ? pointOf(game.lastMove().index()) : -1;
}

void Board::setEmpty(int point)
{
    m_color[point] = Empty;
    m_emptyIndex[point] = static_cast<std::int16_t>(m_emptyCount);
    m_empty[m_emptyCount++] = static_cast<std::int16_t>(point);
}

// Removes in constant time by moving the last entry into the gap: with 10 empties and the point at
// place 3, entry 9 moves to place 3. The order of the list is therefore not stable.
void Board::clearEmpty(int point)
{
    const int k = m_emptyIndex[point];
    const int moved = m_empty[--m_emptyCount];
    m_empty[k] = static_cast<std::int16_t>(moved);
    m_emptyIndex[moved] = static_cast<std::int16_t>(k);
}

void Board::addLiberty(int group, int point)
{
    ++m_libs[group];
    m_libSum[group] += point;
    m_libSumSq[group] += point * point;
}

void Board::removeLiberty(int group, int point)
{
    --m_libs[group];
    m_libSum[group] -= point;
    m_libSumSq[group] -= point * point;
}

// Two pseudo-liberties both at point 30 give 60 * 60 = 2 * 1800, so the group is in atari; at 30
// and 32, 62 * 62 = 3844 differs from 2 * 1924 = 3848. The products are taken in 64 bits.
bool Board::inAtari(int point) const
{
    const int g = m_group[point];
    // All pseudo-liberties are one point when sum^2 == n * sum of squares.
    return m_libs[g] > 0
        && static_cast<std::int64_t>(m_libSum[g]) * m_libSum[g]
        == static_cast<std::int64_t>(m_libs[g]) * m_libSumSq[g];
}

// Meaningful only while inAtari() holds: the sum is then the count times one point, so 60 / 2
// gives 30. A group without liberties would divide by zero.
int Board::lastLiberty(int point) const
{
    const int g = m_group[point];
    return m_libSum[g] / m_libs[g];
}

// The two groups must differ, since swapping links within one ring would split it.
// Pseudo-liberties keep their repeats, so the counters simply add up.
void Board::merge(int into, int from)
{
    // Relabel the stones of `from`, then splice the two rings.
    int p = from;
    do {
        m_group[p] = static_cast<std::int16_t>(into);
        p = m_next[p];
    } while (p != from);
    std::swap(m_next[into], m_next[from]);
    m_libs[into] = static_cast<std::int16_t>(m_libs[into] + m_libs[from]);
    m_libSum[into] += m_libSum[from];
    m_libSumSq[into] += m_libSumSq[from];
    m_size[into] = static_cast<std::int16_t>(m_size[into] + m_size[from]);
}

// Works in two passes: by the second, the group's own stones are already Empty and cannot be
// credited with liberties. The ring links survive setEmpty(), so it can be walked again.
int Board::removeGroup(int group)
{
    int p = group, count = 0;
    do {
        const int next = m_next[p];
        setEmpty(p);
        ++count;
        p = next;
    } while (p != group);
    // Every stone next to a removed one gains it as a liberty.
    p = group;
    do {
        for (int k = 0; k < 4; ++k) {
            const int q = neighbour(p, k);
            if (m_color[q] == Black || m_color[q] == White)
                addLiberty(m_group[q], p);
        }
        p = m_next[p];
    } while (p != group);
    return count;
}

// Friends and enemies alike lose `point` once for each side they touch it on, matching how those
// pseudo-liberties were counted. Captures are left to play().
void Board::place(int point, int color)
{
    clearEmpty(point);
    m_color[point] = static_cast<std::uint8_t>(color);
    m_group[point] = static_cast<std::int16_t>(point);
    m_next[point] = static_cast<std::int16_t>(point);
    m_libs[point] = 0;
    m_libSum[point] = 0;
    m_libSumSq[point] = 0;
    m_size[point] = 1;
    for (int k = 0; k < 4; ++k) {
        const int q = neighbour(point, k);
        if (m_color[q] == Empty)
            addLiberty(point, q);
        else if (m_color[q] != Edge)
            removeLiberty(m_group[q], point);
    }
    for (int k = 0; k < 4; ++k) {
        const int q = neighbour(point, k);
        // The labels are read afresh for each side, because an earlier merge may already have
        // joined this neighbour's group.
        if (m_color[q] == color && m_group[q] != m_group[point]) {
            // The bigger group keeps its label.
            int a = m_group[point], b = m_group[q];
            if (m_size[a] < m_size[b])
                std::swap(a, b);
            merge(a, b);
        }
    }
}

bool Board::isLegal(int point) const
{
    if (point == kPass)
        return true;
    if (m_color[point] != Empty || point == m_ko)
        return false;
    // Black is 1 and White is 2, so subtracting from 3 gives the other side.
    const int enemy = 3 - m_toMove;
    for (int k = 0; k < 4; ++k) {
        const int q = neighbour(point, k);
        const int c = m_color[q];
        if (c == Empty)
            return true;
        // A friend with another liberty, or an enemy taken by the stone.
        if (c == m_toMove && !(inAtari(q)))
            return true;
        if (c == enemy && inAtari(q))
            return true;
    }
    return false;
}

// Each side must be an own stone or the border. Away from the edge one enemy diagonal is tolerated
// (1 + 0 < 2); at the edge a single one makes the eye false (1 + 1 = 2).
bool Board::isOwnEye(int point) const
{
    const int own = m_toMove;
    for (int k = 0; k < 4; ++k) {
        const int c = m_color[neighbour(point, k)];
        if (c != own && c != Edge)
            return false;
    }
    // A false eye: enough of the diagonals are the enemy's (or off the board at the edge).
    int bad = 0, edge = 0;
    for (const int d : { kStride + 1, kStride - 1, -kStride + 1, -kStride - 1 }) {
        const int c = m_color[point + d];
        if (c == Edge)
            edge = 1;
        else if (c == 3 - own)
            ++bad;
    }
    return bad + edge < 2;
}

bool Board::isSelfAtari(int point) const
{
    // Liberties the new group would have: empty neighbours, plus those of friendly groups
    // other than `point` itself; enough of them and it is no atari.
    int libs[8];
    int count = 0;
    const auto addLib = [&](int p) {
        for (int i = 0; i < count; ++i) {
            if (libs[i] == p)
                return;
        }
        libs[count++] = p;
    };
    const int enemy = 3 - m_toMove;
    for (int k = 0; k < 4; ++k) {
        const int q = neighbour(point, k);
        const int c = m_color[q];
        if (c == Empty) {
            addLib(q);
        } else if (c == enemy && inAtari(q)) {
            return false; // it captures
        } else if (c == m_toMove) {
            if (m_libs[m_group[q]] > 4 || !inAtari(q))
                return false; // more than the point itself, roughly
        }
        if (count > 1)
            return false;
    }
    // Any friend met on the way here was in atari with `point` as its last liberty, so only the
    // empty neighbours count.
    return count <= 1;
}

// The stone must go down before captures are looked for, as it takes the enemy's last liberty. The
// move is not checked here, so the caller must have found it legal.
void Board::play(int point)
{
    m_last = point;
    if (point == kPass) {
        ++m_passes;
        m_ko = -1;
        m_toMove = 3 - m_toMove;
        return;
    }
    m_passes = 0;
    const int color = m_toMove, enemy = 3 - color;
    place(point, color);
    int captured = 0, capturedAt = -1;
    for (int k = 0; k < 4; ++k) {
        const int q = neighbour(point, k);
        // An enemy group touching the stone on two sides is removed once: its other stone is Empty
        // when the loop reaches it.
        if (m_color[q] == enemy && m_libs[m_group[q]] == 0) {
            capturedAt = q;
            captured += removeGroup(m_group[q]);
        }
    }
    const int g = m_group[point];
    m_ko = captured == 1 && m_size[g] == 1 && m_libs[g] == 1 ? capturedAt : -1;
    m_toMove = enemy;
}

int Board::areaMargin() const
{
    int margin = 0;
    std::array<bool, kPoints> seen {};
    std::array<std::int16_t, kSize * kSize> stack;
    for (int i = 0; i < kSize * kSize; ++i) {
        const int p = pointOf(i);
        if (m_color[p] == Black) {
            ++margin;
        } else if (m_color[p] == White) {
            --margin;
        } else if (!seen[p]) {
            // An empty region, and the colours on its border.
            int top = 0, size = 0, border = 0;
            stack[top++] = static_cast<std::int16_t>(p);
            // Marked when pushed, not when popped, so a point enters the stack at most once and
            // the array cannot overflow.
            seen[p] = true;
            while (top > 0) {
                const int q = stack[--top];
                ++size;
                for (int k = 0; k < 4; ++k) {
                    const int r = neighbour(q, k);
                    if (m_color[r] == Empty && !seen[r]) {
                        seen[r] = true;
                        stack[top++] = static_cast<std::int16_t>(r);
                    } else if (m_color[r] == Black || m_color[r] == White) {
                        border |= m_color[r];
                    }
                }
            }
            // The colours combine as bits: a region touching both gives 1 | 2 = 3 and a bare board
            // gives 0, and neither counts for a side.
            if (border == Black)
                margin += size;
            else if (border == White)
                margin -= size;
        }
    }
    return margin;
}

} // namespace GoFast
