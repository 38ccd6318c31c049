// Xiangqi perft against the published counts and against the slow path through the game
// value, and the one-ply computer player: its score, the choice among the best three and the
// uniform choice of the lower levels.
#include "boardtext.h"
#include "xiangqitext.h"
#include <games/xiangqiai.h>
#include <games/xiangqigame.h>
#include <games/xiangqiperft.h>

#include <gtest/gtest.h>

using namespace Xiangqi;

namespace {

TEST(XiangqiPerft, InitialPositionMatchesPublishedCounts)
{
    const Cells start = initialCells();
    EXPECT_EQ(perft(start, kRed, 0), 1u);
    EXPECT_EQ(perft(start, kRed, 1), 44u);
    EXPECT_EQ(perft(start, kRed, 2), 1920u);
    EXPECT_EQ(perft(start, kRed, 3), 79666u);
}

// The same count through XiangqiGame's own move list and applyMove, independent of perft's
// in-place make and unmake.
std::uint64_t slowPerft(const XiangqiGame& game, int depth)
{
    if (depth == 0)
        return 1;
    std::uint64_t nodes = 0;
    for (int from = 0; from < kCells; ++from) {
        if (sideOf(game.at(from)) != game.turn())
            continue;
        for (const int to : game.legalMoves(from)) {
            XiangqiGame next = game;
            EXPECT_TRUE(next.play({ from, to }));
            nodes += next.over() ? depth == 1 : slowPerft(next, depth - 1);
        }
    }
    return nodes;
}

TEST(XiangqiPerft, AgreesWithTheGameValueInAMiddleGame)
{
    // Crossed soldiers, a cannon inside the enemy camp and open files give checks and pins.
    const auto position = parseFen(
        "r1bakab2/9/1cn3nc1/p3p1p1p/2p6/4P4/P1P3P1P/1C2C1N2/9/RNBAKAB1R w - - 0 1", nullptr);
    ASSERT_TRUE(position);
    const auto game = XiangqiGame::fromPosition(position->cells, position->turn);
    for (int depth = 1; depth <= 3; ++depth)
        EXPECT_EQ(perft(position->cells, kRed, depth), slowPerft(game, depth)) << depth;
    const auto divide = perftDivide(position->cells, kRed, 2);
    std::uint64_t total = 0;
    for (const auto& e : divide)
        total += e.nodes;
    EXPECT_EQ(total, perft(position->cells, kRed, 2));
    EXPECT_EQ(divide.size(), game.legalMovesFor(kRed).size());
}

TEST(XiangqiAI, ScoreIsTakenValueEnemyHalfAndCentre)
{
    const Cells start = initialCells();
    EXPECT_EQ(XiangqiAI::score(start, kRed, sq("h9")), 45 + 4 + 1); // the horse, across, file h
    EXPECT_EQ(XiangqiAI::score(start, kRed, sq("e2")), 4); // the centre file, own half
    EXPECT_EQ(XiangqiAI::score(start, kRed, sq("a4")), 0);
    EXPECT_EQ(XiangqiAI::score(start, kBlack, sq("e0")), 1000 + 4 + 4);
    EXPECT_EQ(XiangqiAI::score(start, kBlack, sq("e5")), 4); // still Black's half
    const std::pair<int, int> values[] = { { 1, 1000 }, { 2, 30 }, { 3, 30 }, { 4, 45 }, { 5, 90 },
        { 6, 50 }, { 7, 10 }, { 8, 1000 }, { 14, 10 }, { 0, 0 } };
    for (const auto& [code, value] : values)
        EXPECT_EQ(XiangqiAI::pieceValue(code), value) << code;
}

TEST(XiangqiAI, StrongLevelsChooseAmongTheBestThreeInStableOrder)
{
    // Both cannons take a horse for 50; then b2b5 is the first move worth 5 (across, file b).
    const XiangqiGame game;
    const char* expected[] = { "b2b9", "h2h9", "b2b5" };
    for (const int level : { 3, 4 }) {
        for (int choice = 0; choice < 3; ++choice) {
            FixedRandom rng(choice);
            const auto move = XiangqiAI::pick(game, level, rng);
            ASSERT_TRUE(move);
            EXPECT_EQ(moveName(move->from, move->to), expected[choice]);
            EXPECT_EQ(rng.lastBound, 3);
        }
    }
}

TEST(XiangqiAI, StrongLevelsWithFewerThanThreeMoves)
{
    // Red has only two moves, both escapes from the chariot's check.
    const auto game = XiangqiGame::fromPosition(
        xqBoard({ "...k.....", ".........", ".........", ".........", "R...r....", ".........",
            ".........", ".........", ".........", "....K...." }),
        kRed);
    // The capture (90 + 4 + 4) sorts first, so the last allowed choice is the general's step.
    FixedRandom rng(-1);
    const auto move = XiangqiAI::pick(game, 4, rng);
    EXPECT_EQ(rng.lastBound, 2);
    ASSERT_TRUE(move);
    EXPECT_EQ(moveName(move->from, move->to), "e0f0");
}

TEST(XiangqiAI, WeakLevelsChooseUniformlyAmongAllMoves)
{
    const XiangqiGame game;
    const auto all = XiangqiAI::scoredMoves(game);
    ASSERT_EQ(all.size(), 44u);
    for (const int level : { 1, 2 }) {
        for (const int choice : { 0, 17, 43 }) {
            FixedRandom rng(choice);
            EXPECT_EQ(XiangqiAI::pick(game, level, rng), all[choice].move);
            EXPECT_EQ(rng.lastBound, 44);
        }
    }
}

TEST(XiangqiAI, NothingOnceTheGameIsOver)
{
    const auto game = XiangqiGame::fromPosition(
        xqBoard({ "...k.....", "R........", ".........", ".........", ".........", ".........",
            ".........", ".........", ".........", "....K...." }),
        kBlack);
    ASSERT_TRUE(game.over());
    FixedRandom rng(0);
    EXPECT_FALSE(XiangqiAI::pick(game, 4, rng));
    EXPECT_FALSE(XiangqiAI::pick(game, 1, rng));
}

TEST(XiangqiAI, SeededGamesAtEveryLevelEndOrRunLegally)
{
    for (int level = 1; level <= 4; ++level) {
        SeededRandom rng(level);
        XiangqiGame game;
        for (int ply = 0; ply < 300 && !game.over(); ++ply) {
            const auto move = XiangqiAI::pick(game, level, rng);
            ASSERT_TRUE(move);
            const Side mover = game.turn();
            ASSERT_TRUE(game.play({ move->from, move->to }));
            ASSERT_FALSE(game.inCheck(mover)) << "level " << level << " ply " << ply;
        }
    }
}

} // namespace
