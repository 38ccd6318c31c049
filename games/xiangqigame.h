// One game of Xiangqi as a value: the board, whose turn, the history and how the game ended.
// The page, the computer player and the engine front end all play through it, so making a
// move and deciding the end exist once.
#pragma once

#include <games/xiangqirules.h>

#include <optional>
#include <string>
#include <vector>

class XiangqiGame {
public:
    struct Entry {
        int from;
        int to;
        Xiangqi::Cells before; // the whole board before the move
    };
    enum class Ending {
        None,
        GeneralTaken, // a general was captured; the capturing side keeps the turn
        NoMoves, // the side to move had no legal move (checkmate or stalemate) and lost
    };

    // The initial position, Red to move.
    XiangqiGame();
    // A position taken up as it is (no history). It is over at once when the side to move has
    // no legal move.
    static XiangqiGame fromPosition(const Xiangqi::Cells& cells, Side turn);

    const Xiangqi::Cells& cells() const { return m_cells; }
    Cell at(int index) const { return m_cells[index]; }
    Side turn() const { return m_turn; }
    bool over() const { return m_ending != Ending::None; }
    Ending ending() const { return m_ending; }
    // The side that won once the game is over, else nothing.
    std::optional<Side> winner() const;
    // "红方胜（擒将）", "黑方胜（擒帅）", "红方胜（将死/困毙）" or "黑方胜（将死/困毙）"
    // (UTF-8); empty while the game goes on.
    std::string endText() const;
    const std::vector<Entry>& history() const { return m_history; }

    // Legal destinations of the piece on `from`, in generation order; empty for an empty
    // point or an index off the board. The turn is not consulted.
    std::vector<int> legalMoves(int from) const;
    // All legal destinations of `side`'s pieces, by piece in index order.
    std::vector<int> legalMovesFor(Side side) const;
    // Every legal move of the side to move, by piece in index order, then in generation order.
    std::vector<Xiangqi::Move> moves() const;
    bool hasLegalMove(Side side) const;
    bool isLegal(Xiangqi::Move move) const;
    bool inCheck(Side side) const { return Xiangqi::isChecked(m_cells, side); }

    // Plays a legal move of the side to move and settles the end of the game. Refuses (false,
    // nothing changes) after the end, off the board, for the other side's piece and for a
    // move that is not legal.
    bool play(Xiangqi::Move move);
    // Takes the last move back and reopens the game; false when there is none.
    bool undo();
    void reset() { *this = XiangqiGame(); }

private:
    Xiangqi::Cells m_cells;
    Side m_turn = Xiangqi::kRed;
    Ending m_ending = Ending::None;
    int m_captured = 0; // the general taken, for the text
    std::vector<Entry> m_history;
};
