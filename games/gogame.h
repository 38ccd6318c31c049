// One game of Go on the 19 x 19 board as a value: stones, whose turn, passes, the placements
// taken so far and the captures. Placement removes opponent groups left without liberties,
// refuses suicide and the immediate recapture of a ko, and two passes in a row count the area.
// The page, the GTP engine front end and the computer player all play through it.
#pragma once

#include <games/vocabulary.h>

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
    using Board = std::array<Cell, kCells>;

    // One successful placement: where, and the board and turn as they were before it.
    struct Placement {
        int index;
        Board cells;
        Side turn;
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

    // An empty board, black (the first side) to move.
    GoGame() = default;

    const Board& cells() const { return m_cells; }
    Cell at(int index) const { return m_cells[index]; }
    // The side to move; black is the first side.
    Side turn() const { return m_turn; }
    // Passes since the last successful placement.
    int passes() const { return m_passes; }
    const std::vector<Placement>& history() const { return m_history; }
    int blackCaps() const { return m_blackCaps; }
    int whiteCaps() const { return m_whiteCaps; }
    // Counted after two passes in a row.
    bool over() const { return m_over; }
    // The last stone placed, none before the first.
    Point lastMove() const { return m_lastMove; }
    // The board before the most recent placement; none before the first one.
    const std::optional<Board>& previousHash() const { return m_previousHash; }
    // The totals of the last count (zero until the game has been counted).
    Score score() const { return m_score; }

    // The side to move plays `point`: a stone, or a pass (the second pass in a row counts the
    // board). Refuses (false, nothing changes) no point, a pass once the game is over, a point
    // off the board or taken, suicide, and a stone that recreates the position before the last
    // placement. A stone after the count reopens the game (a GTP controller may play on; the
    // page refuses taps once the game is over).
    bool play(Point point) { return play(m_turn, point); }
    // The same for `side`, whoever's turn it is (a GTP controller, a computer reply); the
    // turn then passes to the other side.
    bool play(Side side, Point point);
    // Would play(side, point) succeed? Changes nothing.
    bool isLegal(Side side, Point point) const;
    // Counts the board and ends the game.
    void finishByScore();
    // Takes the last placement back (its board and turn) and reopens the game. The repetition
    // key becomes the board before the placement now last (none when none is left), so a ko
    // cannot be retaken at once after an undo; the capture counts stay as they are. False when
    // there is nothing to take back.
    bool undo();
    // For front ends where either side may move next (a GTP controller).
    void setTurn(Side side) { m_turn = side; }
    void reset() { *this = GoGame(); }

private:
    // Steps 1-4 of a placement on `copy`: captures, then the suicide and repetition refusals.
    // Returns the number of stones captured, or -1 when the placement is refused.
    int settle(Board& copy, int index, Side side) const;
    bool place(int index, Side side);
    void pass(Side side);

    Board m_cells {};
    Side m_turn = Side::First;
    int m_passes = 0;
    std::vector<Placement> m_history;
    int m_blackCaps = 0;
    int m_whiteCaps = 0;
    bool m_over = false;
    Point m_lastMove;
    std::optional<Board> m_previousHash;
    Score m_score;
};
