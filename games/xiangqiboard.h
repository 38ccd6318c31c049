// The Xiangqi position as the searcher walks it: the board with moves made and unmade in
// place, a Zobrist key, the evaluation and the piece counts kept up to date move by move.
// Moves come from the rules' own generator, so the searcher plays exactly the rules' moves.
#pragma once

#include <games/xiangqieval.h>
#include <games/xiangqirules.h>

#include <cstdint>

namespace Xiangqi {

// A move list for one position: every pseudo-legal move of a side fits.
struct MoveList {
    static constexpr int kCapacity = 160;
    Move moves[kCapacity];
    int size = 0;
};

class SearchBoard {
public:
    SearchBoard(const Cells& cells, Side turn);

    // What make() needs to undo a move.
    struct Undo {
        Move move;
        Cell captured;
        std::uint64_t key;
    };

    const Cells& cells() const { return m_cells; }
    Cell at(int index) const { return m_cells[index]; }
    Side turn() const { return m_turn; }
    std::uint64_t key() const { return m_key; }
    const PieceCounts& counts() const { return m_counts; }
    int general(Side side) const { return m_general[wire(side)]; }

    // The side to move's general is attacked.
    bool inCheck() const { return attacked(m_turn); }
    bool attacked(Side side) const;

    // Pseudo-legal moves of the side to move, by piece in index order, then in generation
    // order; with `capturesOnly`, only those that take a piece.
    void generate(MoveList& list, bool capturesOnly) const;

    // Plays a pseudo-legal move; false (and nothing changes) when it would leave the mover's
    // general attacked.
    bool make(Move move, Undo& undo);
    void unmake(const Undo& undo);
    // Passes the turn (for null-move pruning).
    void makeNull();
    void unmakeNull();

    // The static value for the side to move, in centipawns.
    int evaluate() const;
    // Pieces other than generals, advisors, elephants and soldiers of the side to move: with
    // none, giving the move away can be a real loss.
    bool hasOfficers() const;

private:
    void put(int index, Cell code);
    void lift(int index);

    Cells m_cells;
    Side m_turn;
    std::uint64_t m_key = 0;
    int m_value = 0; // Red's side
    PieceCounts m_counts {};
    int m_general[3] = { -1, -1, -1 };
};

// The key of a whole position (as SearchBoard keeps it).
std::uint64_t positionKey(const Cells& cells, Side turn);

} // namespace Xiangqi
