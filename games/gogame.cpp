#include "gogame.h"

#include <algorithm>

namespace {

constexpr int kSize = GoGame::kSize;
constexpr int kCells = GoGame::kCells;

// Up to four neighbours, in the order column + 1, column - 1, row + 1, row - 1.
struct Neighbours {
    std::array<int, 4> at {};
    int count = 0;
};

constexpr std::array<Neighbours, kCells> makeNeighbours()
{
    std::array<Neighbours, kCells> table {};
    for (int p = 0; p < kCells; ++p) {
        const int row = p / kSize, column = p % kSize;
        Neighbours& n = table[p];
        if (column + 1 < kSize)
            n.at[n.count++] = p + 1;
        if (column > 0)
            n.at[n.count++] = p - 1;
        if (row + 1 < kSize)
            n.at[n.count++] = p + kSize;
        if (row > 0)
            n.at[n.count++] = p - kSize;
    }
    return table;
}

constexpr std::array<Neighbours, kCells> kNeighbours = makeNeighbours();

// The group at `start`: its stones go to `stones` (returning how many) and its liberties
// to `liberties`. Fixed buffers keep the placement test free of allocations.
int flood(const GoGame::Board& cells, int start, std::array<short, kCells>& stones, int& liberties)
{
    const int color = cells[start];
    std::array<bool, kCells> seen {};
    std::array<bool, kCells> liberty {};
    std::array<short, kCells> stack;
    int top = 0, count = 0;
    liberties = 0;
    stack[top++] = static_cast<short>(start);
    seen[start] = true;
    while (top > 0) {
        const int p = stack[--top];
        stones[count++] = static_cast<short>(p);
        const Neighbours& n = kNeighbours[p];
        for (int k = 0; k < n.count; ++k) {
            const int q = n.at[k];
            if (cells[q] == 0) {
                if (!liberty[q]) {
                    liberty[q] = true;
                    ++liberties;
                }
            } else if (cells[q] == color && !seen[q]) {
                seen[q] = true;
                stack[top++] = static_cast<short>(q);
            }
        }
    }
    return count;
}

} // namespace

GoGame::Group GoGame::groupInfo(const Board& cells, int start)
{
    Group group;
    if (start < 0 || start >= kCells || cells[start] == 0)
        return group;
    std::array<short, kCells> stones;
    const int count = flood(cells, start, stones, group.liberties);
    group.stones.assign(stones.begin(), stones.begin() + count);
    return group;
}

int GoGame::settle(Board& copy, int index, Side side) const
{
    // 1. The stone goes on a copy.
    const Cell color = stoneOf(side);
    const Cell enemy = stoneOf(other(side));
    copy[index] = color;
    std::array<short, kCells> stones;
    int liberties = 0;
    int captured = 0;
    // 2. Captures first: an opponent group left without liberties leaves the board. A group
    // already taken from an earlier side is empty by the time the next side looks.
    // A group touching the new stone on several sides is looked at once.
    std::array<bool, kCells> alive {};
    const Neighbours& n = kNeighbours[index];
    for (int k = 0; k < n.count; ++k) {
        const int q = n.at[k];
        if (copy[q] != enemy || alive[q])
            continue;
        const int count = flood(copy, q, stones, liberties);
        if (liberties > 0) {
            for (int s = 0; s < count; ++s)
                alive[stones[s]] = true;
            continue;
        }
        for (int s = 0; s < count; ++s)
            copy[stones[s]] = 0;
        captured += count;
    }
    // 3. Suicide: after the captures the new stone's group needs a liberty (an empty
    // neighbour settles it at once).
    bool breathes = false;
    for (int k = 0; k < n.count && !breathes; ++k)
        breathes = copy[n.at[k]] == 0;
    if (!breathes) {
        flood(copy, index, stones, liberties);
        if (liberties == 0)
            return -1;
    }
    // 4. Simple ko: the position before the opponent's last placement may not come back.
    if (m_previousHash && copy == *m_previousHash)
        return -1;
    return captured;
}

bool GoGame::isLegal(Side side, Point point) const
{
    if (point.isNone())
        return false;
    if (point.isPass())
        return !m_over;
    const int index = point.index();
    if (index >= kCells || m_cells[index] != 0)
        return false;
    Board copy = m_cells;
    return settle(copy, index, side) >= 0;
}

bool GoGame::play(Side side, Point point)
{
    if (point.isNone())
        return false;
    if (point.isPass()) {
        if (m_over)
            return false;
        pass(side);
        return true;
    }
    return place(point.index(), side);
}

bool GoGame::place(int index, Side side)
{
    if (index >= kCells || m_cells[index] != 0)
        return false;
    Board copy = m_cells;
    const int captured = settle(copy, index, side);
    if (captured < 0)
        return false;
    // 5. Commit: the old board becomes the repetition key and the history entry.
    m_previousHash = m_cells;
    m_history.push_back({ index, m_cells, m_turn });
    m_cells = copy;
    m_lastMove = Point(index);
    m_passes = 0;
    (side == Side::First ? m_blackCaps : m_whiteCaps) += captured;
    m_turn = other(side);
    m_over = false;
    return true;
}

void GoGame::pass(Side side)
{
    // A pass changes neither the board, the history nor the repetition key. The second one
    // in a row counts the board, and the turn stays with the side that passed last.
    m_turn = side;
    if (++m_passes > 1) {
        finishByScore();
        return;
    }
    m_turn = other(side);
}

GoGame::Score GoGame::areaCount(const Board& cells)
{
    Score score;
    std::array<bool, kCells> seen {};
    std::array<short, kCells> stack;
    for (int i = 0; i < kCells; ++i) {
        if (seen[i] || cells[i] != 0)
            continue;
        // An empty region, and the colours along its border.
        seen[i] = true;
        int top = 0, size = 1;
        bool black = false, white = false;
        stack[top++] = static_cast<short>(i);
        while (top > 0) {
            const Neighbours& n = kNeighbours[stack[--top]];
            for (int k = 0; k < n.count; ++k) {
                const int q = n.at[k];
                if (cells[q] == 1)
                    black = true;
                else if (cells[q] == 2)
                    white = true;
                else if (!seen[q]) {
                    seen[q] = true;
                    stack[top++] = static_cast<short>(q);
                    ++size;
                }
            }
        }
        // Bordered by both colours, or by none, it belongs to nobody.
        if (black != white)
            (black ? score.black : score.white) += size;
    }
    for (const auto c : cells) {
        score.black += c == 1;
        score.white += c == 2;
    }
    return score;
}

std::string GoGame::resultText(Score score)
{
    const std::string b = std::to_string(score.black), w = std::to_string(score.white);
    if (score.black > score.white)
        return "黑棋胜 " + b + ":" + w;
    if (score.white > score.black)
        return "白棋胜 " + w + ":" + b;
    return "和棋 " + b + ":" + w;
}

void GoGame::finishByScore()
{
    m_over = true;
    m_score = areaCount(m_cells);
}

bool GoGame::undo()
{
    if (m_history.empty())
        return false;
    m_cells = m_history.back().cells;
    m_turn = m_history.back().turn;
    m_history.pop_back();
    // The ko rule holds across undo: the key is again the board before the last move left.
    m_previousHash = m_history.empty() ? std::nullopt : std::optional(m_history.back().cells);
    m_passes = 0;
    m_over = false;
    m_lastMove = m_history.empty() ? Point::none() : Point(m_history.back().index);
    return true;
}
