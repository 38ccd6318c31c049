// One game of Go on the 19 x 19 board as a value: stones, whose turn, passes, the placements
// taken so far and the captures. Placement removes opponent groups left without liberties,
// refuses suicide and the immediate recapture of a ko, and two passes in a row count the area.
// The page, the GTP engine front end and the computer player all play through it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class GoGame {
public:
    static constexpr int kSize = 19;
    static constexpr int kCells = kSize * kSize;

    // Row-major, row 0 at the top: 0 empty, 1 black, 2 white; index = row * 19 + column.
    using Board = std::array<std::int8_t, kCells>;

    // One successful placement: where, and the board and turn as they were before it.
    struct Placement {
        int index;
        Board cells;
        int turn;
    };

    struct Group {
        std::vector<int> stones; // visiting order, no meaning
        int liberties = 0;
    };

    // Area totals: stones on the board plus empty regions bordered by one colour only.
    struct Score {
        int black = 0;
        int white = 0;
    };

    // The connected stones of the colour at `start` and their distinct empty neighbours.
    // `start` must hold a stone.
    static Group groupInfo(const Board& cells, int start);
    // The count of `cells` as it stands; no komi, every stone counts for its colour.
    static Score areaCount(const Board& cells);
    // "黑棋胜 B:W", "白棋胜 W:B" (the winner's total first) or "和棋 B:W", in UTF-8.
    static std::string resultText(Score score);

    // An empty board, black to move.
    GoGame() = default;

    const Board& cells() const { return m_cells; }
    int at(int index) const { return m_cells[index]; }
    // The colour to move, 1 or 2.
    int turn() const { return m_turn; }
    // Passes since the last successful placement.
    int passes() const { return m_passes; }
    const std::vector<Placement>& history() const { return m_history; }
    int blackCaps() const { return m_blackCaps; }
    int whiteCaps() const { return m_whiteCaps; }
    // Counted after two passes in a row.
    bool over() const { return m_over; }
    // The last stone placed, -1 for none.
    int lastIndex() const { return m_lastIndex; }
    // The board before the most recent placement; none before the first one.
    const std::optional<Board>& previousHash() const { return m_previousHash; }
    // The totals of the last count (zero until the game has been counted).
    Score score() const { return m_score; }

    // Places a stone of `color` at `index` whoever's turn it is, and passes the turn to the
    // other colour. Refuses (false, nothing changes) a point off the board or taken, a colour
    // other than 1 or 2, suicide, and a stone that recreates the position before the last
    // placement.
    bool tryPlace(int index, int color);
    // Would tryPlace(index, color) succeed? Changes nothing.
    bool isValidPlace(int index, int color) const;
    // The side to move passes; the second pass in a row counts the board. True when the game
    // is (or has just become) over.
    bool passMove();
    // Counts the board and ends the game.
    void finishByScore();
    // Takes the last placement back (its board and turn) and reopens the game; captures and
    // the repetition key stay as they are. False when there is nothing to take back.
    bool undo();
    // For front ends where either colour may move next (a GTP controller).
    void setTurn(int color);
    void reset() { *this = GoGame(); }

private:
    // Steps 1-4 of a placement on `copy`: captures, then the suicide and repetition refusals.
    // Returns the number of stones captured, or -1 when the placement is refused.
    int settle(Board& copy, int index, int color) const;

    Board m_cells {};
    int m_turn = 1;
    int m_passes = 0;
    std::vector<Placement> m_history;
    int m_blackCaps = 0;
    int m_whiteCaps = 0;
    bool m_over = false;
    int m_lastIndex = -1;
    std::optional<Board> m_previousHash;
    Score m_score;
};
