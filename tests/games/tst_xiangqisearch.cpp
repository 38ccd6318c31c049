// The Xiangqi searcher of level 4: only legal moves over many seeded games, mates in one and
// two (checked against the rules themselves), its budgets (nodes, time, the stop flag) and
// the same move for the same seed and node budget.
#include "boardtext.h"
#include "xiangqitext.h"
#include <games/xiangqiai.h>
#include <games/xiangqifen.h>
#include <games/xiangqisearch.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace Xiangqi;

namespace {

XiangqiGame fromFen(const std::string& fen)
{
    const auto position = parseFen(fen, nullptr);
    EXPECT_TRUE(position) << fen;
    return XiangqiGame::fromPosition(position->cells, position->turn);
}

// The rules' own verdicts, move by move.
bool matesAtOnce(const XiangqiGame& game, Move move)
{
    XiangqiGame next = game;
    return next.play(move) && next.over() && next.winner() == game.turn();
}
bool hasMateInOne(const XiangqiGame& game)
{
    for (const Move m : game.moves()) {
        if (matesAtOnce(game, m))
            return true;
    }
    return false;
}
// After `move`, every reply leaves a mate in one.
bool matesInTwo(const XiangqiGame& game, Move move)
{
    XiangqiGame next = game;
    if (!next.play(move) || next.over())
        return false;
    for (const Move reply : next.moves()) {
        XiangqiGame after = next;
        after.play(reply);
        if (after.over() || !hasMateInOne(after))
            return false;
    }
    return true;
}

SearchResult searchNodes(const XiangqiGame& game, std::uint64_t nodes, std::uint64_t seed = 1)
{
    Searcher searcher(16);
    SearchLimits limits;
    limits.nodes = nodes;
    limits.seed = seed;
    return searcher.search(game, limits);
}

class MateInOne : public ::testing::TestWithParam<const char*> { };

TEST_P(MateInOne, IsFoundAndReported)
{
    const XiangqiGame game = fromFen(GetParam());
    const SearchResult result = searchNodes(game, 20000);
    ASSERT_TRUE(result.best);
    EXPECT_TRUE(matesAtOnce(game, *result.best)) << moveName(*result.best);
    EXPECT_EQ(result.report.mateIn, 1);
}

// Double chariots, Black's chariots against Red, and a soldier that leaves Black no move
// (stalemate loses too).
INSTANTIATE_TEST_SUITE_P(Positions, MateInOne,
    ::testing::Values("3k5/9/9/9/9/9/9/R8/1R7/4K4 w", "3k5/9/9/9/9/9/9/9/r7r/4K4 b",
        "3k5/4P4/9/9/9/9/9/9/9/4K4 w"));

class MateInTwo : public ::testing::TestWithParam<const char*> { };

TEST_P(MateInTwo, IsFoundAndReported)
{
    const XiangqiGame game = fromFen(GetParam());
    ASSERT_FALSE(hasMateInOne(game)); // the position is what it claims
    const SearchResult result = searchNodes(game, 200000);
    ASSERT_TRUE(result.best);
    EXPECT_TRUE(matesInTwo(game, *result.best)) << moveName(*result.best);
    EXPECT_EQ(result.report.mateIn, 2);
}

INSTANTIATE_TEST_SUITE_P(Positions, MateInTwo,
    ::testing::Values("4k4/9/9/9/9/9/9/9/R7R/3K5 w", "4k4/4a4/9/9/9/9/9/9/R7R/3K5 w",
        "3k5/r7r/9/9/9/9/9/9/9/4K4 b"));

// Whole games against the one-ply player from both sides: every move the searcher gives is
// one the rules accept, and a won game is won by the rules.
TEST(XiangqiSearch, PlaysOnlyLegalMovesOverSeededGames)
{
    Searcher searcher(14);
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
        SeededRandom rng(seed);
        XiangqiGame game;
        const Side searching = seed % 2 == 0 ? kRed : kBlack;
        for (int ply = 0; ply < 120 && !game.over(); ++ply) {
            std::optional<Move> move;
            if (game.turn() == searching) {
                SearchLimits limits;
                limits.nodes = 1500;
                limits.seed = seed;
                move = searcher.search(game, limits).best;
            } else {
                move = XiangqiAI::pick(game, 2, rng);
            }
            ASSERT_TRUE(move) << "seed " << seed << " ply " << ply;
            ASSERT_TRUE(game.play(*move))
                << "seed " << seed << " ply " << ply << " " << moveName(*move);
        }
    }
}

TEST(XiangqiSearch, NoMoveWhenTheGameIsOver)
{
    const XiangqiGame game = fromFen("3k5/R8/9/9/9/9/9/9/9/4K4 b"); // Black is stalemated
    ASSERT_TRUE(game.over());
    EXPECT_FALSE(searchNodes(game, 1000).best);
}

TEST(XiangqiSearch, SameSeedAndNodeBudgetSameMove)
{
    XiangqiGame game;
    for (const char* m : { "h2e2", "h9g7", "h0g2" })
        ASSERT_TRUE(game.play(*parseMove(m)));
    for (const std::uint64_t seed : { 1u, 77u }) {
        const SearchResult a = searchNodes(game, 30000, seed);
        const SearchResult b = searchNodes(game, 30000, seed);
        ASSERT_TRUE(a.best);
        EXPECT_EQ(a.best, b.best);
        EXPECT_EQ(a.report.pv, b.report.pv);
        EXPECT_EQ(a.report.nodes, b.report.nodes);
    }
}

TEST(XiangqiSearch, KeepsItsNodeBudget)
{
    const XiangqiGame game;
    Searcher searcher(14);
    SearchLimits limits;
    limits.nodes = 5000;
    std::uint64_t counted = 0;
    const SearchResult result
        = searcher.search(game, limits, [&](const SearchReport& r) { counted = r.nodes; });
    ASSERT_TRUE(result.best);
    EXPECT_LE(counted, 5000u);
    EXPECT_TRUE(game.isLegal(*result.best));
}

// The time budget is kept within a small margin (the clock is read every 1024 nodes).
TEST(XiangqiSearch, KeepsItsTimeBudget)
{
    const XiangqiGame game;
    Searcher searcher(16);
    SearchLimits limits;
    limits.milliseconds = 150;
    const auto started = std::chrono::steady_clock::now();
    const SearchResult result = searcher.search(game, limits);
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(result.best);
    EXPECT_TRUE(game.isLegal(*result.best));
    EXPECT_LE(took, std::chrono::milliseconds(150 + 100));
}

// A search with no budget ends soon after the flag rises, with a legal move.
TEST(XiangqiSearch, StopsWhenTheFlagRises)
{
    const XiangqiGame game;
    std::atomic<bool> stop = false;
    SearchResult result;
    std::thread worker([&] {
        Searcher searcher(16);
        SearchLimits limits;
        limits.stop = &stop;
        result = searcher.search(game, limits);
    });
    // Nothing else bounds the search: the join returns only because the flag stopped it.
    stop = true;
    worker.join();
    ASSERT_TRUE(result.best);
    EXPECT_TRUE(game.isLegal(*result.best));
}

} // namespace
