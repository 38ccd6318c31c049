// The Go computer player: where it looks, how many points it tries before passing, and whole
// games of it against itself that keep the rules' invariants.
#include "goboardtext.h"
#include <games/goai.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Always the first remaining candidate (the shuffle keeps index order); counts its calls.
class InOrder final : public Random {
public:
    int below(int bound) override
    {
        ++calls;
        bounds.push_back(bound);
        return 0;
    }
    std::uint64_t bits() override { return 0; }
    int calls = 0;
    std::vector<int> bounds;
};

TEST(GoComputer, CandidatesTouchAStoneOrTheBoardIsEmpty)
{
    EXPECT_EQ(GoAI::candidates(GoGame::Board {}).size(), static_cast<std::size_t>(GoGame::kCells));

    GoGame::Board board {};
    board[pt(0, 0)] = 1;
    EXPECT_EQ(GoAI::candidates(board), (std::vector<int> { pt(0, 1), pt(1, 0), pt(1, 1) }));

    // Diagonal neighbours count; the far edge does not wrap round.
    board = {};
    board[pt(5, 18)] = 2;
    EXPECT_EQ(GoAI::candidates(board),
        (std::vector<int> { pt(4, 17), pt(4, 18), pt(5, 17), pt(6, 17), pt(6, 18) }));
}

TEST(GoComputer, PlaysTheFirstLegalShuffledCandidate)
{
    // X.X.   With the shuffle keeping index order, (0,1) is tried first: suicide for white.
    // .X..   So (0,3) is played, after two draws.
    const GoGame game = goGameFrom({ "X.X.", ".X.." }, 2);
    InOrder rng;
    EXPECT_EQ(GoAI::pick(game, Side::Second, rng), Point(pt(0, 3)));
    EXPECT_EQ(rng.calls, 2);
    const auto count = static_cast<int>(GoAI::candidates(game.cells()).size());
    EXPECT_EQ(rng.bounds, (std::vector<int> { count, count - 1 }));
}

TEST(GoComputer, PassesWhenNoneOfThirtyIsLegal)
{
    // 36 eyes, each one suicide for white: thirty are tried, then the computer passes.
    const GoGame game = goGameFrom(eyesBoard(), 2);
    InOrder rng;
    EXPECT_EQ(GoAI::pick(game, Side::Second, rng), Point::pass());
    EXPECT_EQ(rng.calls, GoAI::kTries);
    EXPECT_EQ(rng.bounds.front(), 36);
    EXPECT_EQ(rng.bounds.back(), 36 - GoAI::kTries + 1);
    // Black may fill its own eyes.
    EXPECT_TRUE(GoAI::pick(game, Side::First, rng).isPoint());
}

TEST(GoComputer, TriesAllWhenFewerThanThirty)
{
    // Black fills 16 of its 36 eyes; the 20 left are all tried before white passes.
    GoGame game = goGameFrom(eyesBoard(), 1);
    int filled = 0;
    for (int i = 0; i < GoGame::kCells && filled < 16; ++i) {
        if (game.at(i) == 0 && game.play(Side::First, Point(i)))
            ++filled;
    }
    ASSERT_EQ(filled, 16);
    InOrder rng;
    EXPECT_EQ(GoAI::pick(game, Side::Second, rng), Point::pass());
    EXPECT_EQ(rng.calls, 20);
}

// Random games of the computer against itself: every answer is legal, no group on the board
// is ever left without a liberty, and stones on the board plus captures equal placements.
TEST(GoComputer, SelfPlayKeepsTheInvariants)
{
    for (std::uint64_t seed : { 1u, 2u, 3u }) {
        SeededRandom rng(seed);
        GoGame game;
        int placements = 0;
        for (int ply = 0; ply < 400 && !game.over(); ++ply) {
            const Side side = game.turn();
            const Point p = GoAI::pick(game, side, rng);
            if (p.isPass()) {
                game.play(p);
                continue;
            }
            ASSERT_TRUE(game.play(side, p)) << "seed " << seed << " ply " << ply;
            ++placements;
            int stones = 0;
            for (int i = 0; i < GoGame::kCells; ++i) {
                if (game.at(i) == 0)
                    continue;
                ++stones;
                ASSERT_GT(GoGame::groupInfo(game.cells(), i).liberties, 0) << i;
            }
            ASSERT_EQ(stones + game.blackCaps() + game.whiteCaps(), placements);
            ASSERT_EQ(static_cast<int>(game.history().size()), placements);
        }
    }
}

// isLegal answers exactly what play then does, on crowded positions with kos.
TEST(GoComputer, IsLegalAgreesWithPlay)
{
    SeededRandom rng(7);
    GoGame game;
    for (int ply = 0; ply < 250; ++ply) {
        const Point p = GoAI::pick(game, game.turn(), rng);
        if (p.isPoint())
            game.play(p);
        else
            game.setTurn(other(game.turn()));
        if (ply % 50 != 49)
            continue;
        for (int i = 0; i < GoGame::kCells; ++i) {
            for (const Side side : { Side::First, Side::Second }) {
                GoGame copy = game;
                ASSERT_EQ(game.isLegal(side, Point(i)), copy.play(side, Point(i)))
                    << "ply " << ply << " point " << i << " side " << wire(side);
            }
        }
    }
}

} // namespace
