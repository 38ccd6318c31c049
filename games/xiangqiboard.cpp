/*
 * Keeps a position's key, material value, piece counts and general squares in step with its cells,
 * so the search need not rescan the board after each move. Every change of a cell goes through
 * put() and lift(), and make() and unmake() are built from them. Undo records must be given back
 * in reverse order of the moves.
 */
#include "xiangqiboard.h"

namespace Xiangqi {
namespace {

    struct Keys {
        std::uint64_t piece[15][kCells];
        std::uint64_t black;
    };

    constexpr std::uint64_t splitmix(std::uint64_t& state)
    {
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

    constexpr Keys buildKeys()
    {
        Keys keys {};
        // A fixed start gives the same keys on every run, so positionKey() and SearchBoard agree.
        std::uint64_t state = 20240517;
        for (auto& code : keys.piece) {
            for (auto& key : code)
                key = splitmix(state);
        }
        keys.black = splitmix(state);
        return keys;
    }

    constexpr Keys kKeys = buildKeys();

} // namespace

std::uint64_t positionKey(const Cells& cells, Side turn)
{
    std::uint64_t key = turn == kBlack ? kKeys.black : 0;
    for (int i = 0; i < kCells; ++i) {
        if (cells[i] != 0)
            key ^= kKeys.piece[cells[i]][i];
    }
    return key;
}

SearchBoard::SearchBoard(const Cells& cells, Side turn)
    : m_cells {}
    , m_turn(turn)
{
    for (int i = 0; i < kCells; ++i) {
        if (cells[i] != 0)
            put(i, cells[i]);
    }
    if (turn == kBlack)
        m_key ^= kKeys.black;
}

// The point must be empty: a piece overwritten here would stay in the key, value and counts.
void SearchBoard::put(int index, Cell code)
{
    m_cells[index] = code;
    m_key ^= kKeys.piece[code][index];
    m_value += pieceSquare(code, index);
    const int side = wire(*sideOf(code));
    ++m_counts[side][typeOf(code)];
    if (typeOf(code) == General)
        m_general[side] = index;
}

void SearchBoard::lift(int index)
{
    const Cell code = m_cells[index];
    m_cells[index] = 0;
    m_key ^= kKeys.piece[code][index];
    m_value -= pieceSquare(code, index);
    --m_counts[wire(*sideOf(code))][typeOf(code)];
}

bool SearchBoard::attacked(Side side) const
{
    const int g = m_general[wire(side)];
    return g >= 0 && isAttacked(m_cells, g, side);
}

// Moves that expose the mover's own general are included; make() rejects those.
void SearchBoard::generate(MoveList& list, bool capturesOnly) const
{
    list.size = 0;
    std::int8_t targets[kMaxTargets];
    for (int from = 0; from < kCells; ++from) {
        if (sideOf(m_cells[from]) != m_turn)
            continue;
        const int n = pseudoTargets(m_cells, from, targets);
        for (int k = 0; k < n; ++k) {
            if (!capturesOnly || m_cells[targets[k]] != 0)
                list.moves[list.size++] = { from, targets[k] };
        }
    }
}

bool SearchBoard::make(Move move, Undo& undo)
{
    // Saved before anything changes, since unmake() restores the key from here.
    undo = { move, m_cells[move.to], m_key };
    const Cell moved = m_cells[move.from];
    if (undo.captured != 0)
        lift(move.to);
    lift(move.from);
    put(move.to, moved);
    // The turn has not passed yet, so this tests the mover's own general.
    if (attacked(m_turn)) {
        unmake(undo);
        return false;
    }
    m_turn = other(m_turn);
    m_key ^= kKeys.black;
    return true;
}

void SearchBoard::unmake(const Undo& undo)
{
    const Cell moved = m_cells[undo.move.to];
    // make() may undo itself before the turn has passed.
    if (sideOf(moved) != m_turn) {
        m_turn = other(m_turn);
    }
    lift(undo.move.to);
    put(undo.move.from, moved);
    if (undo.captured != 0)
        put(undo.move.to, undo.captured);
    // The saved key replaces what lift() and put() computed, which also takes back the turn's
    // part.
    m_key = undo.key;
}

// Flipping the turn and its key is its own inverse, so unmakeNull() just repeats it.
void SearchBoard::makeNull()
{
    m_turn = other(m_turn);
    m_key ^= kKeys.black;
}

void SearchBoard::unmakeNull() { makeNull(); }

// The sum is from Red's side and is negated for Black before the bonus for having the move: 30 for
// Red is 40 with Red to move and -20 with Black.
int SearchBoard::evaluate() const
{
    constexpr int kTempo = 10;
    const int red = m_value + safety(m_counts);
    return (m_turn == kRed ? red : -red) + kTempo;
}

bool SearchBoard::hasOfficers() const
{
    const auto& c = m_counts[wire(m_turn)];
    return c[Chariot] + c[Horse] + c[Cannon] > 0;
}

} // namespace Xiangqi
