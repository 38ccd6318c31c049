// Xiangqi move generation and legality: each piece's moves in generation order on small
// diagrams, the check test, the filter that keeps a general out of check, and the end of the
// game. Boards are drawn from Black's back row (rank 9) down to Red's (rank 0).
#include "xiangqitext.h"
#include <games/xiangqigame.h>

#include <gtest/gtest.h>

#include <ostream>

using namespace Xiangqi;

namespace {

// One board and the full move list expected from one of its points. The name becomes the last part
// of the test's name, so it has to be unique in the list below and made of letters, digits and
// underscores, or gtest refuses the suite.
struct PieceCase {
    std::string name;
    Cells cells;
    std::string from;
    std::vector<std::string> expected; // in generation order
};
// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of PieceCase.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const PieceCase& c, std::ostream* os) { *os << c.name; }

class PieceMoves : public ::testing::TestWithParam<PieceCase> { };

// The vectors are compared element by element, so the right moves in another order fail too.
// Turning points into names first makes a failure readable as "e4" rather than as an index.
TEST_P(PieceMoves, InGenerationOrder)
{
    const PieceCase& c = GetParam();
    const auto game = XiangqiGame::fromPosition(c.cells, *sideOf(c.cells[sq(c.from)]));
    EXPECT_EQ(pointNames(game.legalMoves(sq(c.from))), c.expected);
}

// Generals on d0 and f9, off each other's file, around the piece under test.
Cells around(int rank, std::string_view row)
{
    // Ten empty ranks, index 0 being rank 9. The generals go in first and the row under test last,
    // so a row for rank 0 or 9 replaces the general standing there and has to draw one itself, as
    // "...AK...." does. Rank 4 lands in rows[5].
    std::vector<std::string_view> rows(10, ".........");
    rows[0] = ".....k...";
    rows[9] = "...K.....";
    rows[9 - rank] = row;
    return xqBoard({ rows[0], rows[1], rows[2], rows[3], rows[4], rows[5], rows[6], rows[7],
        rows[8], rows[9] });
}

// Takes the board by value and returns the changed copy, so calls can be nested to place several
// pieces. Whatever stood on the point is overwritten.
Cells with(Cells cells, std::string_view point, char letter)
{
    cells[sq(point)] = static_cast<std::int8_t>(codeFor(letter));
    return cells;
}

// The file moves of a chariot or cannon on a4 with nothing else on the a-file: down to a0 first,
// then up to a9. They follow the moves along the rank, which is why the cases append this list to
// the rank moves.
const std::vector<std::string> kUpTheAFile { "a3", "a2", "a1", "a0", "a5", "a6", "a7", "a8", "a9" };

// The first list is a copy, so neither argument changes, and the order within both lists is kept.
std::vector<std::string> plus(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The expected lists fix the direction order. The horse on e4 goes two down (f2, d2), two up (f6,
// d6), two right (g3, g5), then two left (c3, c5). A piece on a leg removes a pair: e3 takes away
// f2 and d2, f4 takes away g3 and g5. Soldiers list the forward step before the sideways ones,
// which appear once the river is crossed. A cannon slides over empty points and can take just the
// first piece behind its screen: "CPp.r...." gives c4 and not e4.
INSTANTIATE_TEST_SUITE_P(Xiangqi, PieceMoves,
    ::testing::Values(PieceCase { "HorseInTheOpen", around(4, "....N...."), "e4",
                          { "f2", "d2", "f6", "d6", "g3", "g5", "c3", "c5" } },
        PieceCase { "HorseLegBelowBlocksTwoMoves", with(around(4, "....N...."), "e3", 'P'), "e4",
            { "f6", "d6", "g3", "g5", "c3", "c5" } },
        PieceCase { "HorseLegBesideBlockedByAnEnemy", around(4, "....Np..."), "e4",
            { "f2", "d2", "f6", "d6", "c3", "c5" } },
        PieceCase { "HorseTakesEnemiesNotOwnPieces", with(around(4, "....N...."), "f2", 'P'), "e4",
            { "d2", "f6", "d6", "g3", "g5", "c3", "c5" } },
        PieceCase { "HorseAtTheEdge", around(9, "N....k..."), "a9", { "b7", "c8" } },
        PieceCase { "ElephantInTheOpen", around(2, "....B...."), "e2", { "g0", "g4", "c0", "c4" } },
        PieceCase { "ElephantEyeBlocked", with(around(2, "....B...."), "f3", 'p'), "e2",
            { "g0", "c0", "c4" } },
        PieceCase { "RedElephantStaysBelowTheRiver", around(4, "......B.."), "g4", { "i2", "e2" } },
        PieceCase {
            "BlackElephantStaysAboveTheRiver", around(5, "..b......"), "c5", { "e7", "a7" } },
        PieceCase {
            "AdvisorInThePalaceCentre", around(1, "....A...."), "e1", { "f0", "f2", "d2" } },
        PieceCase { "AdvisorInTheCorner", around(0, "...AK...."), "d0", { "e1" } },
        PieceCase { "GeneralStaysInThePalace", around(0, "...K....."), "d0", { "d1", "e0" } },
        PieceCase { "BlackGeneral", around(0, "...K....."), "f9", { "f8", "e9" } },
        PieceCase {
            "GeneralNotOntoTheOpenFile", with(around(9, "....k...."), "f9", '.'), "d0", { "d1" } },
        PieceCase { "SoldierBeforeTheRiver", around(3, "....P...."), "e3", { "e4" } },
        PieceCase { "SoldierAcrossTheRiver", around(5, "....P...."), "e5", { "e6", "d5", "f5" } },
        PieceCase { "SoldierOnTheLastRank", around(9, "P....k..."), "a9", { "b9" } },
        PieceCase { "BlackSoldierBeforeTheRiver", around(6, "....p...."), "e6", { "e5" } },
        PieceCase {
            "BlackSoldierAcrossTheRiver", around(4, "....p...."), "e4", { "e3", "d4", "f4" } },
        PieceCase { "CannonTakesOverOneScreen", around(4, "C.p.r...."), "a4",
            plus({ "b4", "e4" }, kUpTheAFile) },
        PieceCase { "CannonCannotTakeWithoutAScreen", around(4, "C.r......"), "a4",
            plus({ "b4" }, kUpTheAFile) },
        PieceCase { "CannonTakesOnlyRightBehindTheScreen", around(4, "CPp.r...."), "a4",
            plus({ "c4" }, kUpTheAFile) },
        PieceCase { "CannonOverAScreenOntoItsOwnPiece", around(4, "C.p.P...."), "a4",
            plus({ "b4" }, kUpTheAFile) },
        PieceCase { "ChariotTakesTheFirstEnemy", around(4, "R.p.r...."), "a4",
            plus({ "b4", "c4" }, kUpTheAFile) },
        PieceCase { "ChariotStopsBeforeItsOwnPiece", around(4, "R.P......"), "a4",
            plus({ "b4" }, kUpTheAFile) },
        // Moving the horse off the e-file would leave the generals facing each other.
        PieceCase { "PinnedBetweenTheGenerals",
            xqBoard({ "....k....", ".........", ".........", ".........", "....N....", ".........",
                ".........", ".........", ".........", "....K...." }),
            "e5", {} },
        PieceCase { "EmptyPoint", around(4, "........."), "e4", {} }),
    [](const auto& info) { return info.param.name; });

// Black's moves are counted while Red is to move, so the lists must not depend on the turn. The
// counts per piece add up to the total: 4 for chariots, 4 for horses, 4 for elephants, 2 for
// advisors, 1 for the general, 24 for cannons and 5 for soldiers make 44.
TEST(XiangqiStart, FortyFourMovesForEachSide)
{
    const XiangqiGame game;
    EXPECT_EQ(game.legalMovesFor(kRed).size(), 44u);
    EXPECT_EQ(game.legalMovesFor(kBlack).size(), 44u);
    // chariots 2, horses 2, elephants 2, advisors 1, the general 1, cannons 12, soldiers 1
    const std::pair<std::string, std::size_t> perPiece[]
        = { { "a0", 2 }, { "b0", 2 }, { "c0", 2 }, { "d0", 1 }, { "e0", 1 }, { "b2", 12 },
              { "e3", 1 }, { "i9", 2 }, { "h7", 12 }, { "c6", 1 } };
    // The cannon's 12 on b2 are a2, c2 to g2, b1, b3 to b6 and the capture on b9 over the cannon
    // on b7. Its own horse on b0 and the other cannon on h2 end the slides.
    for (const auto& [point, count] : perPiece)
        EXPECT_EQ(game.legalMoves(sq(point)).size(), count) << point;
    // The cannon's capture of the horse over the other cannon, last in its list.
    EXPECT_EQ(pointName(game.legalMoves(sq("h2")).back()), "h9");
}

// A board with the check state of both generals. The two flags are independent: generals facing
// each other on an open file are both in check.
struct CheckCase {
    std::string name;
    Cells cells;
    bool redChecked;
    bool blackChecked;
};
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class Check : public ::testing::TestWithParam<CheckCase> { };

// Both sides are asked about each board, so an attack credited to the wrong general fails as well.
// The check test gets the cells alone and knows nothing of whose turn it is.
TEST_P(Check, BothSides)
{
    EXPECT_EQ(isChecked(GetParam().cells, kRed), GetParam().redChecked);
    EXPECT_EQ(isChecked(GetParam().cells, kBlack), GetParam().blackChecked);
}

// Red general on e0 with the Black general off its file, plus one row of attackers.
Cells redGeneral(int rank, std::string_view row)
{
    // As in around, the given row goes in last. A row for rank 0 therefore has to include the K
    // again, as "...pK...." does, and a row for rank 9 would remove the Black general.
    std::vector<std::string_view> rows(10, ".........");
    rows[0] = "...k.....";
    rows[9] = "....K....";
    rows[9 - rank] = row;
    return xqBoard({ rows[0], rows[1], rows[2], rows[3], rows[4], rows[5], rows[6], rows[7],
        rows[8], rows[9] });
}

// The horse cases separate the two ends of the jump. From f2 to e0 the leg is f1, next to the
// horse, so a piece there stops the check while one on e1, next to the general, does not. For the
// cannon on e5 exactly one piece between it and e0 gives check, whichever side owns it; none or
// two give no check.
INSTANTIATE_TEST_SUITE_P(Xiangqi, Check,
    ::testing::Values(CheckCase { "GeneralsFacingOnAnOpenFile",
                          xqBoard({ "....k....", ".........", ".........", ".........", ".........",
                              ".........", ".........", ".........", ".........", "....K...." }),
                          true, true },
        CheckCase { "GeneralsWithAPieceBetween",
            xqBoard({ "....k....", ".........", ".........", ".........", ".........", ".........",
                "....P....", ".........", ".........", "....K...." }),
            false, false },
        CheckCase { "Chariot", redGeneral(5, "....r...."), true, false },
        CheckCase { "ChariotBlocked", with(redGeneral(5, "....r...."), "e2", 'A'), false, false },
        CheckCase {
            "CannonWithOneScreen", with(redGeneral(5, "....c...."), "e2", 'A'), true, false },
        CheckCase { "CannonScreenedByItsOwnSide", with(redGeneral(5, "....c...."), "e2", 'p'), true,
            false },
        CheckCase { "CannonWithoutAScreen", redGeneral(5, "....c...."), false, false },
        CheckCase { "CannonWithTwoScreens",
            with(with(redGeneral(5, "....c...."), "e2", 'A'), "e3", 'P'), false, false },
        CheckCase { "CannonBesideOnTheRank", redGeneral(0, "..c.K...."), false, false },
        CheckCase { "CannonBesideWithAScreen", redGeneral(0, "c..AK...."), true, false },
        CheckCase { "HorseWithItsLegFree", redGeneral(2, ".....n..."), true, false },
        CheckCase {
            "HorseWithItsLegBlocked", with(redGeneral(2, ".....n..."), "f1", 'A'), false, false },
        CheckCase { "APieceBesideTheGeneralIsNotTheLeg",
            with(redGeneral(2, ".....n..."), "e1", 'A'), true, false },
        CheckCase { "HorseFromTheSide", redGeneral(1, "......n.."), true, false },
        CheckCase {
            "HorseFromTheSideBlocked", with(redGeneral(1, "......n.."), "f1", 'A'), false, false },
        CheckCase { "SoldierInFront", redGeneral(1, "....p...."), true, false },
        CheckCase { "SoldierBeside", redGeneral(0, "...pK...."), true, false },
        CheckCase { "SoldierBehindDoesNotCheck",
            xqBoard({ "...k.....", ".........", ".........", ".........", ".........", ".........",
                ".........", ".........", "....K....", "....p...." }),
            false, false },
        CheckCase { "AdvisorAndElephantNeverCheck", redGeneral(1, "...a.a..."), false, false },
        CheckCase {
            "RedSoldierInFrontOfBlack", with(redGeneral(8, "...P....."), "e0", 'K'), false, true },
        CheckCase { "RedHorseOnBlack", redGeneral(7, "....N...."), false, true },
        CheckCase { "NoGeneralNoCheck",
            xqBoard({ ".........", ".........", ".........", ".........", ".........", ".........",
                ".........", ".........", "....r....", "........." }),
            false, false }),
    [](const auto& info) { return info.param.name; });

// Lists the moves of the side to move, by rising index of the starting point and then in
// generation order. Index 0 is on rank 9, so pieces on higher ranks come first.
std::vector<std::string> allMoves(const XiangqiGame& game)
{
    std::vector<std::string> out;
    for (int from = 0; from < kCells; ++from) {
        if (sideOf(game.at(from)) == game.turn()) {
            for (const int to : game.legalMoves(from))
                out.push_back(moveName(from, to));
        }
    }
    return out;
}

TEST(XiangqiLegality, InCheckOnlyEscapesRemain)
{
    // The chariot on e5 checks; d0 would face the general on d9, e1 stays on the file.
    const auto game = XiangqiGame::fromPosition(
        xqBoard({ "...k.....", ".........", ".........", ".........", "R...r....", ".........",
            ".........", ".........", ".........", "....K...." }),
        kRed);
    ASSERT_TRUE(game.inCheck(kRed));
    // The chariot reaches e5 along the empty rank and takes the attacker. It comes before the
    // general's step because a5 has a lower index than e0.
    EXPECT_EQ(allMoves(game), (std::vector<std::string> { "a5e5", "e0f0" }));
    EXPECT_FALSE(game.over());
}

TEST(XiangqiLegality, NoMoveLeavesTheMoverInCheck)
{
    // A few plies of a real opening, then every legal move of either side is checked.
    XiangqiGame game;
    // Five plies leave Black to move, with Red's cannon on e6 facing the general on e9 and nothing
    // between them. A Black piece stepping in becomes the screen and exposes its own general, so
    // moves such as d9e8 and c9e7 must be missing from the list.
    for (const char* m : { "h2e2", "h9g7", "e2e6", "b9c7", "b0c2" }) {
        const auto move = parseMove(m);
        ASSERT_TRUE(game.play({ move->from, move->to })) << m;
    }
    for (const std::string& m : allMoves(game)) {
        const auto move = parseMove(m);
        // The move is made by hand on a copy, without play, so the result does not lean on the
        // game's own handling of moves. The game itself stays unchanged, and game.turn() below is
        // therefore still the mover.
        Cells after = game.cells();
        after[move->to] = after[move->from];
        after[move->from] = 0;
        EXPECT_FALSE(isChecked(after, game.turn())) << m;
    }
}

TEST(XiangqiEnd, CheckmateLosesWithTheText)
{
    // The chariot closes rank 9, its partner holds rank 8 and the open e-file holds e9.
    auto game = XiangqiGame::fromPosition(
        xqBoard({ "...k.....", "R.......R", ".........", ".........", ".........", ".........",
            ".........", ".........", ".........", "....K...." }),
        kRed);
    ASSERT_TRUE(game.play({ sq("a8"), sq("a9") }));
    EXPECT_TRUE(game.over());
    EXPECT_EQ(game.ending(), XiangqiGame::Ending::NoMoves);
    EXPECT_EQ(game.winner(), kRed);
    // After mate the turn has passed to the side that cannot move, so here the winner is the side
    // not to move. Taking a general leaves the turn with the winner instead.
    EXPECT_EQ(game.turn(), kBlack);
    EXPECT_EQ(game.endText(), "红方胜（将死/困毙）");
    EXPECT_TRUE(game.legalMovesFor(kBlack).empty());
    EXPECT_FALSE(game.play({ sq("d9"), sq("d8") }));
}

TEST(XiangqiEnd, StalemateLosesToo)
{
    // Black is not in check, but d8 is covered and e9 faces the Red general.
    const Cells cells = xqBoard({ "...k.....", "R........", ".........", ".........", ".........",
        ".........", ".........", ".........", ".........", "....K...." });
    // Rules out mate, so that the ending below can come from the lack of moves alone.
    ASSERT_FALSE(isChecked(cells, kBlack));
    // No move is played here: fromPosition has to detect the ending for the side it is given.
    const auto game = XiangqiGame::fromPosition(cells, kBlack);
    EXPECT_TRUE(game.over());
    EXPECT_EQ(game.endText(), "红方胜（将死/困毙）");

    // The same for Red, reached by a Black move.
    auto mirror = XiangqiGame::fromPosition(
        xqBoard({ "....k....", ".........", ".........", ".........", ".........", ".........",
            ".........", ".........", "r........", "...K....." }),
        kBlack);
    // The chariot stays on rank 1 and keeps covering d1, while e0 would face the general on e9.
    // The move serves to hand Red the turn, so play has to find the ending this time.
    ASSERT_TRUE(mirror.play({ sq("a1"), sq("b1") }));
    EXPECT_FALSE(mirror.inCheck(kRed));
    EXPECT_EQ(mirror.winner(), kBlack);
    EXPECT_EQ(mirror.endText(), "黑方胜（将死/困毙）");
}

TEST(XiangqiEnd, TakingAGeneralEndsAtOnceAndUndoGivesTheTurnBack)
{
    // Only reachable from a position taken up as it is: the side to move can take the general.
    auto red = XiangqiGame::fromPosition(
        xqBoard({ "....k....", ".........", ".........", ".........", "....R....", ".........",
            ".........", ".........", ".........", "...K....." }),
        kRed);
    ASSERT_TRUE(red.play({ sq("e5"), sq("e9") }));
    EXPECT_EQ(red.ending(), XiangqiGame::Ending::GeneralTaken);
    EXPECT_EQ(red.endText(), "红方胜（擒将）");
    // The turn is not passed on when a general falls. Undo therefore has to give back the turn as
    // it was before the move: simply switching sides would make it Black's.
    EXPECT_EQ(red.turn(), kRed);
    ASSERT_TRUE(red.undo());
    EXPECT_FALSE(red.over());
    EXPECT_EQ(red.turn(), kRed);

    auto black = XiangqiGame::fromPosition(
        xqBoard({ ".....k...", ".........", ".........", ".........", "....r....", ".........",
            ".........", ".........", ".........", "....K...." }),
        kBlack);
    ASSERT_TRUE(black.play({ sq("e5"), sq("e0") }));
    // The text names the general that was taken, so it differs from Red's win in more than the
    // side: 帅 is Red's general and 将 is Black's.
    EXPECT_EQ(black.endText(), "黑方胜（擒帅）");
    EXPECT_EQ(black.winner(), kBlack);
}

TEST(XiangqiMoves, RefusedMovesChangeNothing)
{
    XiangqiGame game;
    const Cells before = game.cells();
    // Valid points run from 0 to 89, so -1 and 90 lie just outside, and both ends of a move have
    // to be range-checked before the board is read. The horse's move from b0 to d1 fails because
    // the elephant on c0 stands on its leg.
    const std::pair<int, int> refused[] = {
        { sq("a6"), sq("a5") }, // Black's soldier on Red's turn
        { sq("a0"), sq("a5") }, // through the soldier
        { sq("e4"), sq("e5") }, // empty point
        { -1, sq("a1") }, { sq("a0"), 90 }, { 90, 0 }, { sq("b0"), sq("d1") } // not a horse move
    };
    for (const auto& [from, to] : refused)
        EXPECT_FALSE(game.play({ from, to })) << from << "->" << to;
    // Board, history and turn are compared after the whole series, so a change left behind by one
    // of the refusals shows up here.
    EXPECT_EQ(game.cells(), before);
    EXPECT_TRUE(game.history().empty());
    EXPECT_EQ(game.turn(), kRed);
}

TEST(XiangqiMoves, UndoWalksBackOneMoveAtATime)
{
    XiangqiGame game;
    // boards[k] is the position after k plies, with the start at index 0. Four moves give five
    // boards.
    std::vector<Cells> boards { game.cells() };
    for (const char* m : { "h2e2", "h9g7", "e2e6", "c6c5" }) {
        const auto move = parseMove(m);
        ASSERT_TRUE(game.play({ move->from, move->to })) << m;
        boards.push_back(game.cells());
    }
    // A history entry holds the whole board from before its move, so the fourth entry matches the
    // board after three plies.
    EXPECT_EQ(game.history().back().before, boards[3]);
    // The first undo leads to boards[3], where three plies have been played and Black is to move.
    // An even k gives Red the turn, down to the start at k = 0.
    for (int k = 3; k >= 0; --k) {
        ASSERT_TRUE(game.undo());
        EXPECT_EQ(game.cells(), boards[k]);
        EXPECT_EQ(game.turn(), k % 2 == 0 ? kRed : kBlack);
    }
    // With the history empty, undo reports false.
    EXPECT_FALSE(game.undo());
}

} // namespace
