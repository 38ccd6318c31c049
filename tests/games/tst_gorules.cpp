// Go rules as a value: captures before the suicide test, simple ko, passing, the area count
// and undo, on small positions drawn in the upper-left corner of the board.
#include "goboardtext.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// The side to move passes; true when the game is (or has just become) over.
bool passOnce(GoGame& game)
{
    game.play(Point::pass());
    return game.over();
}

struct PlaceCase {
    std::string name;
    std::vector<std::string> rows;
    int color;
    int row, column;
    bool legal;
    int captured;
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class Placement : public ::testing::TestWithParam<PlaceCase> { };

TEST_P(Placement, CapturesComeBeforeTheSuicideTest)
{
    const PlaceCase& c = GetParam();
    GoGame game = goGameFrom(goBoardFrom(c.rows), c.color);
    const GoGame before = game;
    const int index = pt(c.row, c.column);
    EXPECT_EQ(game.isLegal(wireSide(c.color), Point(index)), c.legal);
    ASSERT_EQ(game.play(wireSide(c.color), Point(index)), c.legal);
    if (!c.legal) {
        // A refusal changes nothing at all, the turn included.
        EXPECT_EQ(game.cells(), before.cells());
        EXPECT_EQ(game.turn(), wireSide(c.color));
        EXPECT_EQ(game.history().size(), before.history().size());
        EXPECT_EQ(game.lastMove(), before.lastMove());
        EXPECT_EQ(game.previousHash(), before.previousHash());
        return;
    }
    const int caps = c.color == 1 ? game.blackCaps() : game.whiteCaps();
    EXPECT_EQ(caps, c.captured);
    EXPECT_EQ(game.at(index), c.color);
    EXPECT_EQ(game.turn(), wireSide(3 - c.color));
    EXPECT_EQ(game.lastMove(), Point(index));
    EXPECT_EQ(game.history().back().cells, before.cells());
    EXPECT_EQ(game.previousHash(), before.cells());
    int stones = 0;
    for (const auto v : game.cells())
        stones += v != 0;
    int stonesBefore = 0;
    for (const auto v : before.cells())
        stonesBefore += v != 0;
    EXPECT_EQ(stones, stonesBefore + 1 - c.captured);
}

INSTANTIATE_TEST_SUITE_P(Go, Placement,
    ::testing::Values(
        // The point has no liberty of its own, but it takes the white stone's last one.
        PlaceCase { "CaptureThatWouldBeSuicide", { ".XO.", "XO.O", ".XO." }, 1, 1, 2, true, 1 },
        PlaceCase { "PlainSuicideRefused", { ".O.", "O.O", ".O." }, 1, 1, 1, false, 0 },
        PlaceCase { "CornerSuicideRefused", { ".O", "O." }, 1, 0, 0, false, 0 },
        // The stone would fill its own three-stone group's last liberty.
        PlaceCase { "GroupSuicideRefused", { "XXO", "X.O", "OO." }, 1, 1, 1, false, 0 },
        // Two black groups share their last liberty: both go and both count.
        PlaceCase { "TwoGroupsAtOnce", { ".O.O.", "OX.XO", ".O.O." }, 2, 1, 2, true, 2 },
        PlaceCase { "TwoGroupsOfSeveralStones", { "OXX.XXO", ".OO.OO." }, 2, 0, 3, true, 4 },
        PlaceCase { "EdgeGroupOfThree", { "OXXX.", ".OOOO" }, 2, 0, 4, true, 3 },
        // Filling one's own eye is legal while another liberty remains.
        PlaceCase { "OwnEyeWithAnotherLiberty", { ".X.X", "X.X." }, 1, 0, 0, true, 0 },
        PlaceCase { "EmptyPoint", { "" }, 2, 9, 9, true, 0 }),
    [](const auto& info) { return info.param.name; });

TEST(GoPlacement, RefusesWhatNoCallerShouldSend)
{
    GoGame game = goGameFrom({ "X" });
    for (const int index : { -1, GoGame::kCells, 1000000 })
        EXPECT_FALSE(game.play(Side::First, Point(index))) << index;
    EXPECT_FALSE(game.play(Side::Second, Point(pt(0, 0)))); // taken
    EXPECT_FALSE(game.play(Side::First, Point::none()));
    EXPECT_FALSE(game.isLegal(Side::First, Point::none()));
    EXPECT_FALSE(game.isLegal(Side::First, Point(pt(0, 0))));
    EXPECT_EQ(game.history().size(), 1u);
}

TEST(GoGroups, StonesAndSharedLibertiesCountOnce)
{
    const GoGame::Board board = goBoardFrom({ "XX.", "X.O", "XO." });
    const GoGame::Group group = GoGame::groupInfo(board, pt(0, 1));
    EXPECT_EQ(group.stones.size(), 4u);
    EXPECT_EQ(group.liberties, 3); // (0,2), (1,1) shared by three stones, (3,0)
    EXPECT_EQ(GoGame::groupInfo(board, pt(1, 2)).liberties, 4);
    EXPECT_EQ(GoGame::groupInfo(board, pt(2, 1)).liberties, 3);
}

// .XO.
// XO.O   Black takes at (1,2); White may not take back at (1,1) at once, but may after one
// .XO.   move elsewhere by each side.
TEST(GoKo, ImmediateRecaptureRefusedThenAllowed)
{
    GoGame game = goGameFrom({ ".XO.", "XO.O", ".XO." }, 1);
    ASSERT_TRUE(game.play(Side::First, Point(pt(1, 2))));
    const GoGame::Board afterCapture = game.cells();
    EXPECT_FALSE(game.isLegal(Side::Second, Point(pt(1, 1))));
    EXPECT_FALSE(game.play(Side::Second, Point(pt(1, 1))));
    EXPECT_EQ(game.turn(), Side::Second);
    EXPECT_EQ(game.cells(), afterCapture);

    ASSERT_TRUE(game.play(Side::Second, Point(pt(10, 10))));
    ASSERT_TRUE(game.play(Side::First, Point(pt(12, 12))));
    EXPECT_TRUE(game.play(Side::Second, Point(pt(1, 1))));
    EXPECT_EQ(game.at(pt(1, 2)), 0);
    EXPECT_EQ(game.whiteCaps(), 1);
    // And now Black is the one who must wait.
    EXPECT_FALSE(game.play(Side::First, Point(pt(1, 2))));
}

// Passes leave the key alone: after a pass the recapture is still refused.
TEST(GoKo, PassDoesNotLiftTheKo)
{
    GoGame game = goGameFrom({ ".XO.", "XO.O", ".XO." }, 1);
    ASSERT_TRUE(game.play(Side::First, Point(pt(1, 2))));
    const auto key = game.previousHash();
    EXPECT_FALSE(passOnce(game)); // White passes
    EXPECT_EQ(game.turn(), Side::First);
    EXPECT_EQ(game.previousHash(), key);
    EXPECT_FALSE(game.play(Side::Second, Point(pt(1, 1))));
}

// ..X.
// OOX.   Black throws in at (0,0), White takes it at (0,1), and Black takes back three.
// XX..
TEST(GoCapture, Snapback)
{
    GoGame game = goGameFrom({ "..X.", "OOX.", "XX.." }, 1);
    ASSERT_TRUE(game.play(Side::First, Point(pt(0, 0))));
    ASSERT_TRUE(game.play(Side::Second, Point(pt(0, 1))));
    EXPECT_EQ(game.whiteCaps(), 1);
    EXPECT_EQ(game.at(pt(0, 0)), 0);
    ASSERT_TRUE(game.play(Side::First, Point(pt(0, 0))));
    EXPECT_EQ(game.blackCaps(), 3);
    for (const int p : { pt(0, 1), pt(1, 0), pt(1, 1) })
        EXPECT_EQ(game.at(p), 0) << p;
}

struct CountCase {
    std::string name;
    std::vector<std::string> rows;
    std::string text;
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class Counting : public ::testing::TestWithParam<CountCase> { };

TEST_P(Counting, TwoPassesCountTheArea)
{
    GoGame game = goGameFrom(goBoardFrom(GetParam().rows), 1);
    const int caps = game.blackCaps();
    EXPECT_FALSE(passOnce(game));
    EXPECT_FALSE(game.over());
    EXPECT_TRUE(passOnce(game));
    EXPECT_TRUE(game.over());
    EXPECT_EQ(GoGame::resultText(game.score()), GetParam().text);
    EXPECT_EQ(game.blackCaps(), caps); // the count takes no stones off
}

// Column 9 of `left`, column 10 of `right`, on every row.
std::vector<std::string> wall(char left, char right)
{
    return std::vector<std::string>(GoGame::kSize, std::string(9, '.') + left + right);
}

INSTANTIATE_TEST_SUITE_P(Go, Counting,
    ::testing::Values(CountCase { "EmptyBoardIsADraw", {}, "和棋 0:0" },
        CountCase { "OneBlackStoneOwnsTheBoard", { "", "", "", "X" }, "黑棋胜 361:0" },
        CountCase { "OneWhiteStone", { "O" }, "白棋胜 361:0" },
        // Region touching both colours belongs to nobody: 1 + 1 stones.
        CountCase { "SharedRegionCountsForNobody", { "XO" }, "和棋 1:1" },
        CountCase { "WallSplitsTheBoard", wall('X', 'O'), "黑棋胜 190:171" },
        CountCase { "WinnerFirst", wall('O', 'X'), "白棋胜 190:171" },
        // The corner point touches black only; the rest touches both.
        CountCase { "CornerPointForBlack", { ".X", "XO" }, "黑棋胜 3:1" }),
    [](const auto& info) { return info.param.name; });

TEST(GoPassing, PassPlacePassDoesNotEndTheGame)
{
    GoGame game;
    EXPECT_FALSE(passOnce(game));
    EXPECT_EQ(game.turn(), Side::Second);
    EXPECT_EQ(game.passes(), 1);
    ASSERT_TRUE(game.play(Side::Second, Point(pt(3, 3))));
    EXPECT_EQ(game.passes(), 0);
    EXPECT_FALSE(passOnce(game));
    EXPECT_FALSE(game.over());
    EXPECT_TRUE(passOnce(game));
    EXPECT_TRUE(game.over());
    EXPECT_EQ(GoGame::resultText(game.score()), "白棋胜 361:0");
    // Over: a further pass does nothing.
    const Side turn = game.turn();
    EXPECT_TRUE(passOnce(game));
    EXPECT_EQ(game.turn(), turn);
    EXPECT_EQ(game.passes(), 2);
}

TEST(GoPassing, PassChangesNeitherBoardNorHistory)
{
    GoGame game = goGameFrom({ "XO" }, 1);
    const GoGame before = game;
    passOnce(game);
    EXPECT_EQ(game.cells(), before.cells());
    EXPECT_EQ(game.history().size(), before.history().size());
    EXPECT_EQ(game.lastMove(), before.lastMove());
    EXPECT_EQ(game.previousHash(), before.previousHash());
}

TEST(GoUndo, TheKeyIsTheBoardBeforeTheLastMoveLeft)
{
    GoGame game = goGameFrom({ ".XO.", "XO.O", ".XO." }, 1);
    ASSERT_TRUE(game.play(Side::First, Point(pt(1, 2))));
    const int lastBefore = game.history()[game.history().size() - 2].index;
    const GoGame::Board beforeCapture = game.history().back().cells;
    const GoGame::Board beforeLastSetUp = game.history()[game.history().size() - 2].cells;
    ASSERT_TRUE(game.undo());
    EXPECT_EQ(game.cells(), beforeCapture);
    EXPECT_EQ(game.previousHash(), beforeLastSetUp);
    EXPECT_EQ(game.turn(), Side::First);
    EXPECT_EQ(game.lastMove(), Point(lastBefore));
    EXPECT_EQ(game.blackCaps(), 1); // captures only rise
    // The same capture again is accepted.
    EXPECT_TRUE(game.play(Side::First, Point(pt(1, 2))));
    EXPECT_EQ(game.blackCaps(), 2);
}

// .XO.
// XO.O   Black takes the ko at (1,2) and White plays elsewhere. When White takes that move
// .XO.   back, the ko is Black's fresh capture again: White may not retake at once.
TEST(GoUndo, TheKoRuleHoldsAcrossUndo)
{
    GoGame game = goGameFrom({ ".XO.", "XO.O", ".XO." }, 1);
    ASSERT_TRUE(game.play(Side::First, Point(pt(1, 2))));
    const GoGame::Board afterCapture = game.cells();
    ASSERT_TRUE(game.play(Side::Second, Point(pt(10, 10))));
    ASSERT_TRUE(game.undo());
    EXPECT_EQ(game.cells(), afterCapture);
    EXPECT_EQ(game.turn(), Side::Second);
    EXPECT_FALSE(game.isLegal(Side::Second, Point(pt(1, 1))));
    EXPECT_FALSE(game.play(Side::Second, Point(pt(1, 1))));
    EXPECT_EQ(game.cells(), afterCapture);
    // After one move elsewhere by each side the recapture is fine again.
    ASSERT_TRUE(game.play(Side::Second, Point(pt(10, 10))));
    ASSERT_TRUE(game.play(Side::First, Point(pt(12, 12))));
    EXPECT_TRUE(game.play(Side::Second, Point(pt(1, 1))));
}

TEST(GoUndo, ReopensACountedGameAndStopsAtTheStart)
{
    GoGame game;
    ASSERT_TRUE(game.play(Side::First, Point(pt(3, 3))));
    passOnce(game);
    passOnce(game);
    ASSERT_TRUE(game.over());
    ASSERT_TRUE(game.undo());
    EXPECT_FALSE(game.over());
    EXPECT_EQ(game.passes(), 0);
    EXPECT_EQ(game.turn(), Side::First);
    EXPECT_EQ(game.lastMove(), Point::none());
    EXPECT_EQ(game.previousHash(), std::nullopt);
    EXPECT_FALSE(game.undo());
}

} // namespace
