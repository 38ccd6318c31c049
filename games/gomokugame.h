// One game of Gomoku as a value: stones, whose turn, the winner and its line. The offline
// page, the Gomocup engine and the server's online room all play through it, so the order
// "place, look for five, look for a full board, pass the turn" exists once.
#pragma once

#include <games/gomokuai.h>

#include <vector>

class GomokuGame {
public:
    // An empty board, black (1) to move.
    GomokuGame() = default;
    // A position taken up again (the online room keeps only the board and the turn); the
    // game is over when it already holds five for either side or is full. No history.
    static GomokuGame resume(const GomokuAI::Board& board, int toMove);

    const GomokuAI::Board& board() const { return m_board; }
    int at(int index) const { return static_cast<int>(m_board[index]); }
    // The colour to move, 1 or 2 (unchanged once the game is over).
    int turn() const { return m_turn; }
    bool over() const { return m_over; }
    // 1 or 2 once five are made, 0 while playing or after a full board.
    int winner() const { return m_winner; }
    bool drawn() const { return m_over && m_winner == 0; }
    // The winning run as GomokuAI::winLine returns it, empty before a win.
    const std::vector<int>& winLine() const { return m_winLine; }
    // Stones on the board (a resumed position counts the stones it was given).
    int stones() const { return m_stones; }
    // Points played in this value, oldest first; undo walks it back.
    const std::vector<int>& history() const { return m_history; }
    // The last stone placed, -1 for none.
    int lastMove() const { return m_history.empty() ? -1 : m_history.back(); }

    // Is `index` a point the side to move may take now?
    bool canPlace(int index) const;
    // Places a stone of the side to move. Refuses (false, nothing changes) after the end,
    // off the board and on a stone.
    bool place(int index);
    // Takes the last stone of the history back and reopens the game; false when none.
    bool undo();
    void reset() { *this = GomokuGame(); }

private:
    void settle(int index, int color);

    GomokuAI::Board m_board {};
    int m_turn = 1;
    bool m_over = false;
    int m_winner = 0;
    int m_stones = 0;
    std::vector<int> m_winLine;
    std::vector<int> m_history;
};
