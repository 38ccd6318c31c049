// Gomoku lines, pattern values and the computer's choice, as tables of positions.
#include "boardtext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

using GomokuAI::Board;

namespace {

struct Stone {
    int x;
    int y;
    int color;
};

// Later entries overwrite earlier ones at the same point, and cells that no entry names stay 0,
// which the tests treat as empty.
Board boardWith(std::initializer_list<Stone> stones)
{
    Board board {};
    for (const Stone& s : stones)
        board[at(s.x, s.y)] = s.color;
    return board;
}

// The indices are sorted because the expected lines compare element by element in ascending order.
// An up-right run is generated backwards: from (10,4) with step (1,-1) it yields 70, 56, 42, 28,
// 14, which becomes 14, 28, 42, 56, 70.
std::vector<int> run(int x, int y, int dx, int dy, int length)
{
    std::vector<int> out;
    for (int i = 0; i < length; ++i)
        out.push_back(at(x + i * dx, y + i * dy));
    std::sort(out.begin(), out.end());
    return out;
}

// The board comes in by value, so calls can be nested to layer several runs while the caller's
// board stays as it was. Where runs overlap, the outermost call decides the colour.
Board withRun(Board board, int x, int y, int dx, int dy, int length, int color)
{
    for (const int i : run(x, y, dx, dy, length))
        board[i] = color;
    return board;
}

// ---------------------------------------------------------------- winLine

struct WinCase {
    std::string name;
    Board board;
    int index;
    int color;
    std::vector<int> expected; // empty: no line
};

// GoogleTest finds this overload by argument lookup and prints the case name in failure messages
// instead of dumping the whole board.
void PrintTo(const WinCase& c, std::ostream* os) { *os << c.name; }

class WinLineTest : public ::testing::TestWithParam<WinCase> { };

TEST_P(WinLineTest, FindsExactlyTheRun)
{
    const WinCase& c = GetParam();
    // The copy lets the last check show that a query about a point leaves the position unchanged,
    // even though the point is judged as if the stone stood there.
    const Board before = c.board;
    const auto line = GomokuAI::winLine(c.board, c.index, wireSide(c.color));
    if (c.expected.empty())
        EXPECT_FALSE(line.has_value());
    else
        EXPECT_EQ(line.value_or(std::vector<int> {}), c.expected);
    EXPECT_EQ(c.board, before);
}

// The wrap cases use indices that look like a line to plain index arithmetic. (12,0), (13,0),
// (14,0), (0,1), (1,1) are 12 to 16 in a row, and the broken diagonal is 12, 28, 44, 60, 76, a
// constant step of 16. Only a check on columns tells them apart. Colour 0 needs its own refusal,
// since on an empty board every neighbour would match it.
std::vector<WinCase> winCases()
{
    const Board empty {};
    std::vector<WinCase> cases {
        { "FiveAtTopLeftPlacedInTheMiddle", withRun(empty, 0, 0, 1, 0, 5, 1), 2, 1,
            { 0, 1, 2, 3, 4 } },
        { "SixInARowReturnsAllSix", withRun(empty, 3, 7, 1, 0, 6, 2), at(5, 7), 2,
            run(3, 7, 1, 0, 6) },
        { "FourInARowIsNothing", withRun(empty, 3, 7, 1, 0, 4, 1), at(4, 7), 1, {} },
        { "OtherColourDoesNotCount", withRun(empty, 3, 7, 1, 0, 5, 1), at(4, 7), 2, {} },
        { "TopEdgeRowEndingInCorner", withRun(empty, 10, 0, 1, 0, 5, 1), at(14, 0), 1,
            run(10, 0, 1, 0, 5) },
        { "RightEdgeColumn", withRun(empty, 14, 6, 0, 1, 5, 2), at(14, 8), 2, run(14, 6, 0, 1, 5) },
        { "BottomEdgeRow", withRun(empty, 0, 14, 1, 0, 5, 1), at(0, 14), 1, run(0, 14, 1, 0, 5) },
        { "NoWrapFromRowEndToNextRowStart",
            boardWith({ { 12, 0, 1 }, { 13, 0, 1 }, { 14, 0, 1 }, { 0, 1, 1 }, { 1, 1, 1 } }),
            at(14, 0), 1, {} },
        { "NoWrapBackwardsEither",
            boardWith({ { 12, 3, 1 }, { 13, 3, 1 }, { 14, 3, 1 }, { 0, 4, 1 }, { 1, 4, 1 } }),
            at(0, 4), 1, {} },
        { "DiagonalDownRight", withRun(empty, 2, 3, 1, 1, 5, 1), at(4, 5), 1, run(2, 3, 1, 1, 5) },
        { "DiagonalUpRightIntoCorner", withRun(empty, 10, 4, 1, -1, 5, 2), at(14, 0), 2,
            run(10, 4, 1, -1, 5) },
        { "DiagonalNeverWrapsAtRightEdge",
            boardWith({ { 12, 0, 1 }, { 13, 1, 1 }, { 14, 2, 1 }, { 0, 4, 1 }, { 1, 5, 1 } }),
            at(14, 2), 1, {} },
        { "BrokenByOpponentStone",
            boardWith(
                { { 3, 7, 1 }, { 4, 7, 1 }, { 5, 7, 2 }, { 6, 7, 1 }, { 7, 7, 1 }, { 8, 7, 1 } }),
            at(4, 7), 1, {} },
        { "PointItselfIsNeverRead", withRun(empty, 3, 7, 1, 0, 4, 1), at(7, 7), 1,
            run(3, 7, 1, 0, 5) },
        { "OffBoardIndexIsNoLine", withRun(empty, 0, 0, 1, 0, 5, 1), 225, 1, {} },
        { "NegativeIndexIsNoLine", withRun(empty, 0, 0, 1, 0, 5, 1), -1, 1, {} },
        { "ColourZeroOnEmptyBoardIsNoLine", empty, at(7, 7), 0, {} },
    };
    // One stone completing two lines at once reports the first direction of
    // horizontal, vertical, down-right, up-right.
    Board cross = withRun(withRun(empty, 5, 5, 0, 1, 5, 1), 5, 5, 1, 1, 5, 1);
    cases.push_back({ "VerticalBeforeDiagonal", cross, at(5, 5), 1, run(5, 5, 0, 1, 5) });
    // Column 7 holds rows 3 to 7 and row 5 holds columns 5 to 9, so the two fives share only
    // (7,5), the point that is asked about. The answer must be one five, not the union of nine
    // points.
    Board plus = withRun(withRun(empty, 7, 3, 0, 1, 5, 2), 5, 5, 1, 0, 5, 2);
    cases.push_back({ "HorizontalBeforeVertical", plus, at(7, 5), 2, run(5, 5, 1, 0, 5) });
    // The two diagonals run from (5,5) to (9,9) and from (5,9) to (9,5), crossing at (7,7) in the
    // middle of both.
    Board diagonals = withRun(withRun(empty, 5, 5, 1, 1, 5, 1), 5, 9, 1, -1, 5, 1);
    cases.push_back({ "DownRightBeforeUpRight", diagonals, at(7, 7), 1, run(5, 5, 1, 1, 5) });
    return cases;
}

// GoogleTest builds the test names from these strings, so each must be unique within the suite and
// made of letters and digits, without spaces or dashes.
INSTANTIATE_TEST_SUITE_P(Lines, WinLineTest, ::testing::ValuesIn(winCases()),
    [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------- scorePoint

struct ScoreCase {
    std::string name;
    Board board;
    int index;
    int color;
    std::int64_t expected;
};

void PrintTo(const ScoreCase& c, std::ostream* os) { *os << c.name; }

class ScorePointTest : public ::testing::TestWithParam<ScoreCase> { };

// The score is the sum over four directions, each judged by the run that the stone would form and
// by how many of its ends are open. A lone stone gives 120 with two open ends, 30 with one and
// nothing with none, so the corner yields 30 + 30 + 30 + 0 = 90.
TEST_P(ScorePointTest, SumsThePatternTable)
{
    const ScoreCase& c = GetParam();
    EXPECT_EQ(GomokuAI::scorePoint(c.board, c.index, wireSide(c.color)), c.expected);
}

// In the middle of an empty area each of the three untouched directions adds an open one (120).
constexpr std::int64_t kQuiet = 3 * 120;

// The length given to withRun is one less than the pattern named, because the scored point
// supplies the last stone: three stones at columns 4 to 6 plus (7,7) make the open four. Closing
// both ends reduces a four to nothing, while a five keeps its full 10,000,000.
std::vector<ScoreCase> scoreCases()
{
    const Board empty {};
    return {
        { "LoneMiddlePoint", empty, at(7, 7), 1, 4 * 120 },
        { "CornerHasOneClosedDiagonal", empty, at(0, 0), 1, 3 * 30 },
        { "EdgeMiddlePoint", empty, at(7, 0), 2, 120 + 30 + 30 + 30 },
        { "OpenTwo", withRun(empty, 6, 7, 1, 0, 1, 1), at(7, 7), 1, 1'200 + kQuiet },
        { "OpenThree", withRun(empty, 5, 7, 1, 0, 2, 1), at(7, 7), 1, 30'000 + kQuiet },
        { "OpenFour", withRun(empty, 4, 7, 1, 0, 3, 1), at(7, 7), 1, 1'000'000 + kQuiet },
        { "FourClosedByOpponent", withRun(withRun(empty, 4, 7, 1, 0, 3, 1), 3, 7, 1, 0, 1, 2),
            at(7, 7), 1, 120'000 + kQuiet },
        { "FourClosedByEdge", withRun(empty, 0, 7, 1, 0, 3, 1), at(3, 7), 1, 120'000 + kQuiet },
        { "FourClosedBothEnds",
            withRun(withRun(withRun(empty, 4, 7, 1, 0, 3, 1), 3, 7, 1, 0, 1, 2), 8, 7, 1, 0, 1, 2),
            at(7, 7), 1, kQuiet },
        { "ClosedThree", withRun(withRun(empty, 5, 7, 1, 0, 2, 2), 4, 7, 1, 0, 1, 1), at(7, 7), 2,
            4'000 + kQuiet },
        { "FiveBothEndsClosed",
            withRun(withRun(withRun(empty, 3, 7, 1, 0, 4, 1), 2, 7, 1, 0, 1, 2), 8, 7, 1, 0, 1, 2),
            at(7, 7), 1, 10'000'000 + kQuiet },
        { "OverlineScoresAsFive", withRun(empty, 2, 7, 1, 0, 5, 1), at(7, 7), 1,
            10'000'000 + kQuiet },
        { "VerticalOpenFour", withRun(empty, 7, 4, 0, 1, 3, 2), at(7, 7), 2, 1'000'000 + kQuiet },
        { "PointItselfIsNeverRead", withRun(withRun(empty, 4, 7, 1, 0, 3, 1), 7, 7, 1, 0, 1, 2),
            at(7, 7), 1, 1'000'000 + kQuiet },
        { "OffBoardIndexScoresNothing", empty, -5, 1, 0 },
    };
}

INSTANTIATE_TEST_SUITE_P(Patterns, ScorePointTest, ::testing::ValuesIn(scoreCases()),
    [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------- adjacent

TEST(Adjacent, ListsEachPointWithinTwoOfAStoneOnce)
{
    // The stones at (0,0) and (1,1) have overlapping neighbourhoods, so a point such as (2,2) is
    // reached from both and would show up twice without deduplication. Together they cover columns
    // and rows 0 to 3, and (14,14) covers 12 to 14, clipped by the edge.
    const Board board = boardWith({ { 0, 0, 1 }, { 1, 1, 2 }, { 14, 14, 1 } });
    std::vector<int> empties;
    for (int i = 0; i < GomokuAI::kCells; ++i) {
        if (board[i] == 0)
            empties.push_back(i);
    }
    std::vector<int> expected;
    for (const int p : empties) {
        const int x = p % 15, y = p / 15;
        if ((x <= 3 && y <= 3) || (x >= 12 && y >= 12))
            expected.push_back(p);
    }
    // The order of the result is left open, so it is sorted before the comparison. Sorting also
    // brings equal entries together, which adjacent_find needs to detect a duplicate.
    std::vector<int> got = GomokuAI::adjacent(board, empties);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(std::adjacent_find(got.begin(), got.end()) == got.end());
}

TEST(Adjacent, EmptyBoardHasNoCandidates)
{
    std::vector<int> all(GomokuAI::kCells);
    for (int i = 0; i < GomokuAI::kCells; ++i)
        all[i] = i;
    EXPECT_TRUE(GomokuAI::adjacent(Board {}, all).empty());
}

// ---------------------------------------------------------------- pick

struct PickCase {
    std::string name;
    Board board;
    int color;
    int level;
    // Board index of the chosen point, or -1 when the board has no empty point left.
    int expected;
};

void PrintTo(const PickCase& c, std::ostream* os) { *os << c.name; }

class PickTest : public ::testing::TestWithParam<PickCase> { };

// The zero draw makes the level 1 cases repeatable as well. They still expect the winning or
// blocking point, so that check has to come before the random choice.
TEST_P(PickTest, ChoosesThePoint)
{
    const PickCase& c = GetParam();
    FixedRandom rng(0);
    EXPECT_EQ(GomokuAI::pick(c.board, wireSide(c.color), c.level, rng), Point(c.expected));
}

// Row 0 starts 1, 1, 2, 2, 1, 1, and each further row shifts the pattern by two, so columns
// alternate 1, 2, 1, 2. With no five present, the full-board cases depend on the lack of empty
// points alone.
Board fullBoardWithoutFive()
{
    // Colour by (x + 2y) mod 4: no run is longer than two in any direction.
    Board board {};
    for (int y = 0; y < 15; ++y) {
        for (int x = 0; x < 15; ++x)
            board[at(x, y)] = (x + 2 * y) % 4 < 2 ? 1 : 2;
    }
    return board;
}

// On an empty board 16 is (1,1), the first point in index order with a neighbour on every side.
// White's case on the two fours is the telling one: its win at (4,11) has a higher index than the
// block at (4,3), so a plain index tie-break would choose wrongly.
std::vector<PickCase> pickCases()
{
    const Board empty {};
    // Black has an open four on row 3; white has an open four on row 11.
    const Board bothFours = withRun(withRun(empty, 5, 3, 1, 0, 4, 1), 5, 11, 1, 0, 4, 2);
    // White threatens five at (2,7) and at (7,7): the lower index is blocked.
    const Board twoThreats = withRun(boardWith({ { 0, 0, 1 } }), 3, 7, 1, 0, 4, 2);
    // Own open three (row 11) against the opponent's (row 3): extending counts in full, blocking
    // nine tenths, so the later point wins; with equal weights the lower index would.
    const Board threes = withRun(withRun(empty, 5, 11, 1, 0, 3, 1), 5, 3, 1, 0, 3, 2);
    // A lone stone at the far corner: levels 2-4 still stay near it.
    const Board corner = boardWith({ { 14, 14, 2 } });
    Board oneHole = fullBoardWithoutFive();
    // Reopening a single point leaves one candidate, so the answer is forced whatever the scores
    // are.
    oneHole[at(9, 9)] = 0;
    return {
        { "EmptyBoardLevel2", empty, 1, 2, 16 },
        { "EmptyBoardLevel3", empty, 1, 3, 16 },
        { "EmptyBoardLevel4", empty, 2, 4, 16 },
        { "EmptyBoardLevelAbove4", empty, 1, 9, 16 },
        { "FullBoard", fullBoardWithoutFive(), 1, 2, -1 },
        { "FullBoardLevel1", fullBoardWithoutFive(), 2, 1, -1 },
        { "LastHole", oneHole, 1, 3, at(9, 9) },
        { "WinBeforeBlockBlack", bothFours, 1, 2, at(4, 3) },
        { "WinBeforeBlockWhite", bothFours, 2, 2, at(4, 11) },
        { "WinBeforeBlockEvenAtLevel1", bothFours, 2, 1, at(4, 11) },
        { "BlocksLowerOfTwoThreats", twoThreats, 1, 4, at(2, 7) },
        { "BlocksEvenAtLevel1", twoThreats, 1, 1, at(2, 7) },
        { "AttackOutweighsEqualDefence", threes, 1, 2, at(4, 11) },
        { "StaysNearALoneCornerStone", corner, 1, 2, at(12, 12) },
    };
}

INSTANTIATE_TEST_SUITE_P(Choices, PickTest, ::testing::ValuesIn(pickCases()),
    [](const auto& info) { return info.param.name; });

// Levels below 1 behave like level 1. With three stones down, 225 - 3 = 222 points are empty, and
// that is the bound asked of the generator. The first empty point is index 1 because (0,0) is
// taken, and the last is (13,14) because (14,14) is taken.
TEST(PickLevel1, ChoosesUniformlyAmongTheEmptyPoints)
{
    const Board board = boardWith({ { 0, 0, 1 }, { 7, 7, 2 }, { 14, 14, 1 } });
    for (const int level : { 1, 0, -7 }) {
        FixedRandom first(0);
        EXPECT_EQ(GomokuAI::pick(board, Side::First, level, first), Point(1)) << level;
        EXPECT_EQ(first.lastBound, 222);
        FixedRandom last(-1);
        EXPECT_EQ(GomokuAI::pick(board, Side::First, level, last), Point(at(13, 14))) << level;
    }
}

// No generator is passed here, so the default one is used. Row 7 is full, which leaves 210 of 225
// points. If stones were drawn as readily as empty points, 200 draws would all miss the row with a
// chance of about one in a million.
TEST(PickLevel1, SystemRandomStaysOnEmptyPoints)
{
    const Board board = withRun(Board {}, 0, 7, 1, 0, 15, 1);
    for (int i = 0; i < 200; ++i) {
        const int p = GomokuAI::pick(board, Side::Second, 1).index();
        ASSERT_GE(p, 0);
        ASSERT_LT(p, GomokuAI::kCells);
        ASSERT_EQ(board[p], 0);
    }
}

// Random middle games: whatever levels 2-4 choose lies within two points of some stone,
// unless it wins or blocks at once.
TEST(PickNearStones, NeverFartherThanTwoFromEveryStone)
{
    // A fixed seed gives the same 300 positions on each run, so a reported game number can be
    // reproduced.
    SeededRandom positions(20261216);
    for (int game = 0; game < 300; ++game) {
        Board board {};
        const int stones = 1 + positions.below(60);
        for (int s = 0; s < stones; ++s) {
            // The same point can be drawn again and is then recoloured, so there may be fewer
            // stones than the count says. At least one always remains, and at most 60 leave plenty
            // of empty points, so a move must exist.
            const int p = positions.below(GomokuAI::kCells);
            board[p] = 1 + s % 2;
        }
        for (const int color : { 1, 2 }) {
            FixedRandom rng(0);
            const int p = GomokuAI::pick(board, wireSide(color), 2 + game % 3, rng).index();
            ASSERT_GE(p, 0);
            ASSERT_EQ(board[p], 0);
            // winLine does not read the point itself, so the still empty p can be tested for both
            // colours without placing a stone: first for a win, then with 3 - color for a block.
            if (GomokuAI::winLine(board, p, wireSide(color))
                || GomokuAI::winLine(board, p, wireSide(3 - color)))
                continue;
            bool near = false;
            for (int i = 0; i < GomokuAI::kCells && !near; ++i) {
                // Distance is taken on columns and rows separately, so a diagonal offset of (2,2)
                // still counts as near.
                near = board[i] != 0 && std::abs(i % 15 - p % 15) <= 2
                    && std::abs(i / 15 - p / 15) <= 2;
            }
            EXPECT_TRUE(near) << "game " << game << " picked " << p;
        }
    }
}

} // namespace
