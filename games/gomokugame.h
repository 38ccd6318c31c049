// One game of Gomoku as a value: stones, whose turn, the winner and its line. The offline
// page, the Gomocup engine and the server's online room all play through it, so the order
// "place, look for five, look for a full board, pass the turn" exists once.
#pragma once

#include <games/gomokuai.h>

#include <optional>
#include <vector>

class GomokuGame {
public:
    // An empty board, black (the first side) to move.
    GomokuGame() = default;
    // A position taken up again (the online room keeps only the board and the turn); the
    // game is over when it already holds five for either side or is full. No history.
    static GomokuGame resume(const GomokuAI::Board& board, Side toMove);

    const GomokuAI::Board& board() const { return m_board; }
    Cell at(int index) const { return m_board[index]; }
    // The side to move (unchanged once the game is over).
    Side turn() const { return m_turn; }
    bool over() const { return m_over; }
    // The side that made five; nothing while playing or after a full board.
    std::optional<Side> winner() const { return m_winner; }
    bool drawn() const { return m_over && !m_winner; }
    // The winning run as GomokuAI::winLine returns it, empty before a win.
    const std::vector<int>& winLine() const { return m_winLine; }
    // Stones on the board (a resumed position counts the stones it was given).
    int stones() const { return m_stones; }
    // Points played in this value, oldest first; undo walks it back.
    const std::vector<int>& history() const { return m_history; }
    // The last stone placed, none before the first.
    Point lastMove() const { return m_history.empty() ? Point::none() : Point(m_history.back()); }

    // May the side to move play `point` now? Never a pass: Gomoku has none.
    bool isLegal(Point point) const;
    // Plays a stone of the side to move. Refuses (false, nothing changes) after the end, a
    // pass or no point, off the board and on a stone.
    bool play(Point point);
    // Takes the last stone of the history back and reopens the game; false when none.
    bool undo();
    void reset() { *this = GomokuGame(); }

private:
    void settle(int index, Side side);

    GomokuAI::Board m_board {};
    Side m_turn = Side::First;
    bool m_over = false;
    std::optional<Side> m_winner;
    int m_stones = 0;
    std::vector<int> m_winLine;
    std::vector<int> m_history;
};
