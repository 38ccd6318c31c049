// The Go searcher of level 4: only moves GoGame accepts over seeded games, the capture of a
// group left in atari in small positions, its budgets (playouts, time, the stop flag) and the
// same move for the same seed and playout budget.
#include "goboardtext.h"
#include <games/goai.h>
#include <games/gosearch.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

GoSearch::Result searchPlayouts(const GoGame& game, std::uint64_t playouts, std::uint64_t seed)
{
    GoSearch::Searcher searcher;
    GoSearch::Limits limits;
    limits.playouts = playouts;
    limits.seed = seed;
    return searcher.search(game, limits);
}

struct CaptureCase {
    std::string name;
    std::vector<std::string> rows;
    int toMove;
    int row, column; // the capturing point
};
void PrintTo(const CaptureCase& c, std::ostream* os) { *os << c.name; }

class CapturesInAtari : public ::testing::TestWithParam<CaptureCase> { };

TEST_P(CapturesInAtari, TakesTheGroup)
{
    const CaptureCase& c = GetParam();
    const GoGame game = goGameFrom(goBoardFrom(c.rows), c.toMove);
    for (const std::uint64_t seed : { 1u, 2u, 3u }) {
        const GoSearch::Result result = searchPlayouts(game, 3000, seed);
        EXPECT_EQ(result.move, Point(pt(c.row, c.column))) << "seed " << seed;
    }
}

// .XOX   The three black stones in the corner have one liberty (the corner), and so have
// XXO.   the two white stones next to them: whoever takes first wins the corner. Taking at
// OOX.   (1,3) is the only rescue.
std::vector<std::string> cornerRace(bool swapColours, bool farCorner)
{
    std::vector<std::string> rows = { ".XOX", "XXO.", "OOX." };
    for (std::string& row : rows) {
        for (char& c : row)
            c = !swapColours ? c : c == 'X' ? 'O' : c == 'O' ? 'X' : c;
    }
    if (!farCorner)
        return rows;
    // Turned half round into the opposite corner.
    std::vector<std::string> turned(GoGame::kSize, std::string(GoGame::kSize, '.'));
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c)
            turned[GoGame::kSize - 1 - r][GoGame::kSize - 1 - c] = rows[r][c];
    }
    return turned;
}

INSTANTIATE_TEST_SUITE_P(Go, CapturesInAtari,
    ::testing::Values(CaptureCase { "BlackInTheCorner", cornerRace(false, false), 1, 1, 3 },
        CaptureCase { "WhiteInTheCorner", cornerRace(true, false), 2, 1, 3 },
        CaptureCase { "BlackInTheFarCorner", cornerRace(false, true), 1, 17, 15 }),
    [](const auto& info) { return info.param.name; });

// Games against the quick player: every answer is one GoGame accepts, ko and suicide included.
TEST(GoSearch, PlaysOnlyLegalMovesOverSeededGames)
{
    GoSearch::Searcher searcher;
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
        SeededRandom rng(seed);
        GoGame game;
        const Side searching = seed % 2 == 0 ? Side::First : Side::Second;
        for (int ply = 0; ply < 160 && !game.over(); ++ply) {
            Point move;
            if (game.turn() == searching) {
                GoSearch::Limits limits;
                limits.playouts = 48;
                limits.seed = seed * 100 + ply;
                move = searcher.search(game, limits).move;
            } else {
                move = GoAI::pick(game, game.turn(), rng);
            }
            ASSERT_TRUE(game.isLegal(game.turn(), move)) << "seed " << seed << " ply " << ply;
            ASSERT_TRUE(game.play(move));
        }
    }
}

TEST(GoSearch, SameSeedAndPlayoutBudgetSameMove)
{
    const GoGame game = goGameFrom({ "", "", "", "...X...O", "", "", "..O..X" }, 1);
    for (const std::uint64_t seed : { 5u, 6u }) {
        const GoSearch::Result a = searchPlayouts(game, 1500, seed);
        const GoSearch::Result b = searchPlayouts(game, 1500, seed);
        EXPECT_EQ(a.move, b.move);
        EXPECT_EQ(a.winRate, b.winRate);
        EXPECT_EQ(a.playouts, 1500u);
    }
}

TEST(GoSearch, KeepsItsTimeBudget)
{
    GoSearch::Searcher searcher;
    GoSearch::Limits limits;
    limits.milliseconds = 150;
    const GoGame game;
    const auto started = std::chrono::steady_clock::now();
    const GoSearch::Result result = searcher.search(game, limits);
    EXPECT_LE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(150 + 100));
    EXPECT_TRUE(game.isLegal(game.turn(), result.move));
    EXPECT_GT(result.playouts, 0u);
}

TEST(GoSearch, StopsWhenTheFlagRises)
{
    const GoGame game;
    std::atomic<bool> stop = false;
    GoSearch::Result result;
    std::thread worker([&] {
        GoSearch::Searcher searcher;
        GoSearch::Limits limits;
        limits.stop = &stop;
        result = searcher.search(game, limits);
    });
    // Nothing else bounds the search: the join returns only because the flag stopped it.
    stop = true;
    worker.join();
    EXPECT_TRUE(game.isLegal(game.turn(), result.move));
}

// After the opponent's pass with the board won as it stands, passing ends the game in one's
// favour; the searcher sees it.
TEST(GoSearch, PassesToEndAWonGame)
{
    std::vector<std::string> rows(GoGame::kSize, std::string(9, '.') + "XO");
    GoGame game = goGameFrom(goBoardFrom(rows), 2); // Black owns columns 0-9 (190:171)
    ASSERT_TRUE(game.play(Point::pass())); // White passes
    EXPECT_EQ(searchPlayouts(game, 2000, 1).move, Point::pass());
    // White, behind, plays on after Black's pass.
    GoGame behind = goGameFrom(goBoardFrom(rows), 1);
    ASSERT_TRUE(behind.play(Point::pass()));
    EXPECT_TRUE(searchPlayouts(behind, 500, 1).move.isPoint());
}

} // namespace
