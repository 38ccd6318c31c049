// One game of Gomoku as a value: the order place -> five -> full board -> turn, undo, and
// a position taken up again as the online room does at every move.
#include "boardtext.h"

#include <games/gomokugame.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct PlayCase {
    std::string name;
    std::vector<int> moves; // alternate from black; a refused move is skipped by the game
    int turn; // after the moves
    bool over;
    int winner;
    std::vector<int> line;
    std::vector<bool> accepted; // per move
};

void PrintTo(const PlayCase& c, std::ostream* os) { *os << c.name; }

// Black along row 7, white along row 8.
std::vector<int> fiveForBlack()
{
    return { at(0, 7), at(0, 8), at(1, 7), at(1, 8), at(2, 7), at(2, 8), at(3, 7), at(3, 8),
        at(4, 7) };
}

class GomokuGamePlay : public ::testing::TestWithParam<PlayCase> { };

TEST_P(GomokuGamePlay, FollowsTheRules)
{
    const PlayCase& c = GetParam();
    GomokuGame game;
    std::vector<bool> accepted;
    for (const int move : c.moves)
        accepted.push_back(game.play(Point(move)));
    EXPECT_EQ(accepted, c.accepted);
    EXPECT_EQ(wire(game.turn()), c.turn);
    EXPECT_EQ(game.over(), c.over);
    EXPECT_EQ(game.winner() ? wire(*game.winner()) : 0, c.winner);
    EXPECT_EQ(game.winLine(), c.line);
}

INSTANTIATE_TEST_SUITE_P(Cases, GomokuGamePlay,
    ::testing::Values(
        PlayCase { "black moves first, then white", { at(7, 7) }, 2, false, 0, {}, { true } },
        PlayCase { "a stone on a stone is refused, the turn stays", { at(7, 7), at(7, 7) }, 2,
            false, 0, {}, { true, false } },
        PlayCase { "off the board is refused", { -1, 225, at(7, 7) }, 2, false, 0, {},
            { false, false, true } },
        PlayCase { "five wins and keeps the winner's turn", fiveForBlack(), 1, true, 1,
            { at(0, 7), at(1, 7), at(2, 7), at(3, 7), at(4, 7) }, std::vector<bool>(9, true) },
        PlayCase { "nothing after the end",
            [] {
                auto m = fiveForBlack();
                m.push_back(at(9, 9));
                return m;
            }(),
            1, true, 1, { at(0, 7), at(1, 7), at(2, 7), at(3, 7), at(4, 7) },
            [] {
                std::vector<bool> a(9, true);
                a.push_back(false);
                return a;
            }() }),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// Fills the board without five for either side: columns of pairs XXOO.. shifted per row.
std::vector<int> drawnGame()
{
    std::vector<int> black;
    std::vector<int> white;
    for (int y = 0; y < GomokuAI::kSize; ++y) {
        for (int x = 0; x < GomokuAI::kSize; ++x) {
            const int colour = ((x + 2 * (y % 2) + (y / 2) % 2) / 2) % 2 == 0 ? 2 : 1;
            (colour == 1 ? black : white).push_back(at(x, y));
        }
    }
    // Black has one stone more on an odd board; play them alternately.
    std::vector<int> moves;
    for (std::size_t i = 0; i < black.size() || i < white.size(); ++i) {
        if (i < black.size())
            moves.push_back(black[i]);
        if (i < white.size())
            moves.push_back(white[i]);
    }
    return moves;
}

TEST(GomokuGame, AFullBoardWithoutFiveIsADraw)
{
    const std::vector<int> moves = drawnGame();
    ASSERT_EQ(moves.size(), 225u);
    GomokuGame game;
    for (std::size_t i = 0; i < moves.size(); ++i) {
        ASSERT_FALSE(game.over()) << "ended early at move " << i;
        ASSERT_TRUE(game.play(Point(moves[i]))) << "move " << i;
    }
    EXPECT_TRUE(game.over());
    EXPECT_TRUE(game.drawn());
    EXPECT_FALSE(game.winner());
    EXPECT_EQ(game.stones(), 225);
}

TEST(GomokuGame, UndoTakesTheLastStoneBackAndReopens)
{
    GomokuGame game;
    for (const int move : fiveForBlack())
        game.play(Point(move));
    ASSERT_TRUE(game.over());
    ASSERT_TRUE(game.undo());
    EXPECT_FALSE(game.over());
    EXPECT_FALSE(game.winner());
    EXPECT_TRUE(game.winLine().empty());
    EXPECT_EQ(game.turn(), Side::First); // the stone taken back was black's
    EXPECT_EQ(game.at(at(4, 7)), 0);
    EXPECT_EQ(game.lastMove(), Point(at(3, 8)));
    while (game.undo()) { }
    EXPECT_EQ(game.stones(), 0);
    EXPECT_EQ(game.lastMove(), Point::none());
    EXPECT_EQ(game.turn(), Side::First);
    EXPECT_FALSE(game.undo());
}

// The online room keeps only the board and the turn and takes the game up again for every
// move; played that way, a game must end exactly as one played in one piece (the page's).
TEST(GomokuGame, ResumedAtEveryMoveEndsLikeOneGame)
{
    for (const std::vector<int>& moves : { fiveForBlack(), drawnGame() }) {
        GomokuGame whole;
        GomokuAI::Board board {};
        Side turn = Side::First;
        bool roomOver = false;
        std::optional<Side> roomWinner;
        for (const int move : moves) {
            ASSERT_TRUE(whole.play(Point(move)));
            GomokuGame room = GomokuGame::resume(board, turn);
            ASSERT_FALSE(room.over());
            ASSERT_TRUE(room.play(Point(move)));
            board = room.board();
            turn = room.turn();
            roomOver = room.over();
            roomWinner = room.winner();
        }
        EXPECT_EQ(board, whole.board());
        EXPECT_EQ(turn, whole.turn());
        EXPECT_EQ(roomOver, whole.over());
        EXPECT_EQ(roomWinner, whole.winner());
    }
}

TEST(GomokuGame, ResumeSeesAFinishedPosition)
{
    const GomokuGame won = GomokuGame::resume(boardFrom({ "XXXXX", "OOOO" }), Side::Second);
    EXPECT_TRUE(won.over());
    EXPECT_EQ(won.winner(), Side::First);
    EXPECT_FALSE(won.isLegal(Point(at(9, 9))));
    // Neither a pass nor no point is a Gomoku move.
    GomokuGame fresh;
    EXPECT_FALSE(fresh.play(Point::pass()));
    EXPECT_FALSE(fresh.play(Point::none()));
    EXPECT_EQ(fresh.stones(), 0);
}

} // namespace
