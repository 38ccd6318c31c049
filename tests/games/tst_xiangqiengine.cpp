// The UCI-style protocol of xingwan-xiangqi: the engine driven with strings (positions, moves,
// perft, levels, bad input), then the executable driven through a pipe.
#include "boardtext.h"
#include <games/xiangqiengine.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <ostream>
#include <regex>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Xiangqi;

namespace {

using Lines = std::vector<std::string>;

// One line of input with the whole of its expected answer. The number of lines has to agree too,
// so an empty `out` demands silence.
struct Exchange {
    std::string in;
    Lines out; // a line ending in '*' matches any rest
};
// The constructor lets a table row leave out the final FEN when its answers already tell enough.
struct ProtocolCase {
    ProtocolCase(std::string name, std::vector<Exchange> script, std::string fenAfter = {})
        : name(std::move(name))
        , script(std::move(script))
        , fenAfter(std::move(fenAfter))
    {
    }
    std::string name;
    std::vector<Exchange> script;
    std::string fenAfter; // empty: not checked
};
// Found by GoogleTest through argument-dependent lookup; a failing case is then shown by name
// instead of as a dump of its bytes.
void PrintTo(const ProtocolCase& c, std::ostream* os) { *os << c.name; }

// The engine with its output collected; each line is answered in full (a search included)
// before the next one goes in.
class Driven {
public:
    // The callback holds `this`, so an object of this type has to stay where it was built: a
    // copied engine would go on writing to the first object's `m_out`.
    explicit Driven(Random& rng)
        : engine(rng, [this](const std::string& line) { m_out.push_back(line); })
    {
    }
    // Returns the answers to this line alone. The engine itself lives on between calls, so
    // position and level carry over from one line to the next.
    Lines send(std::string_view line)
    {
        // Has to come before handle(), which may already write answers while it runs.
        m_out.clear();
        engine.handle(line);
        // A "go" works on its own thread; waiting for it here makes the answer complete and lets
        // `m_out` be read without a lock.
        engine.finish();
        return m_out;
    }
    XiangqiEngine engine;

private:
    Lines m_out;
};

// The engine with its output collected while a long count or search runs on its own thread,
// so lines can go in meanwhile.
class Running {
public:
    // Lines can come from the working thread while the test thread reads or sends, so the callback
    // and lines() share one lock.
    explicit Running(Random& rng)
        : engine(rng, [this](const std::string& line) {
            const std::lock_guard guard(m_lock);
            m_out.push_back(line);
        })
    {
    }
    // Hands out a copy made under the lock; the caller can walk through it while the engine goes
    // on appending to the original.
    Lines lines() const
    {
        const std::lock_guard guard(m_lock);
        return m_out;
    }
    // Waits (at most 30 s) until a line starting with `prefix` has come out.
    bool waitFor(const std::string& prefix) const
    {
        // A steady clock, so that setting the system time can neither cut the wait short nor
        // stretch it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            // Takes a new snapshot on every round and looks from its beginning, so a line that
            // came out before the call counts as well.
            for (const std::string& line : lines()) {
                // Starting the backward search at 0 leaves position 0 as the one place to match: a
                // "starts with" test.
                if (line.rfind(prefix, 0) == 0)
                    return true;
            }
            std::this_thread::yield();
        }
        return false;
    }
    XiangqiEngine engine;

private:
    // Mutable because lines() and waitFor() are const and still have to take the lock.
    mutable std::mutex m_lock;
    Lines m_out;
};

// Compares exactly, or up to a final '*': "go*" accepts "go" and "gone" but not "g", since
// compare() sees the shorter text as different. A lone "*" compares zero characters and accepts
// any line, even an empty one.
bool matches(const std::string& got, const std::string& want)
{
    // The emptiness test has to come first, as back() on an empty string is undefined.
    if (!want.empty() && want.back() == '*')
        return got.compare(0, want.size() - 1, want, 0, want.size() - 1) == 0;
    return got == want;
}

class XiangqiProtocol : public ::testing::TestWithParam<ProtocolCase> { };

// Each case gets a new engine at the start position, and its lines run in order on that one
// engine. An exchange can therefore build on the position or level set by an earlier one.
TEST_P(XiangqiProtocol, AnswersEachLine)
{
    FixedRandom rng(0);
    Driven driven(rng);
    const XiangqiEngine& engine = driven.engine;
    for (const Exchange& e : GetParam().script) {
        const Lines got = driven.send(e.in);
        // Fatal on purpose: the loop below indexes `e.out` by the size of `got`, which is valid
        // when both are equally long.
        ASSERT_EQ(got.size(), e.out.size()) << e.in << "\nfirst: " << (got.empty() ? "" : got[0]);
        for (std::size_t k = 0; k < got.size(); ++k) {
            EXPECT_TRUE(matches(got[k], e.out[k])) << e.in << ": " << got[k];
        }
    }
    // Checked once after the last line, so a case full of refused lines proves that none of them
    // changed the position.
    if (!GetParam().fenAfter.empty()) {
        EXPECT_EQ(engine.fen(), GetParam().fenAfter);
    }
    // No script in the table sends "quit", so neither bad input nor a finished game may end the
    // engine.
    EXPECT_FALSE(engine.finished());
}

const std::string kStart(kStartFen);
// Red's cannon h2e2, then Black's horse h9g7. Two moves without a capture make the halfmove clock
// 2, and Black's reply raises the move number from 1 to 2.
const std::string kAfterCentralCannon
    = "rnbakab1r/9/1c4nc1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR w - - 2 2";
// Matches by its beginning, so the cases do not depend on how the rest of the message is worded.
const std::string kBadFen = "info string error: invalid FEN*";
// `moves` lines of "MOVE: 1", then the total.
Lines perftLines(int moves)
{
    // Right for depth 1 alone, where a root move counts as one node and the total equals the
    // number of moves: 45 gives 45 wildcards and "Nodes searched: 45".
    Lines out(moves, "*");
    out.push_back("Nodes searched: " + std::to_string(moves));
    return out;
}

const std::string kIllegal = "info string error: illegal move*";

// Rows build on the state left by their earlier lines. A "position" line counts as a whole: after
// "moves h2e2 j9g7" the old position stands, not the one after h2e2. In the capture case two quiet
// moves bring the clock to 2 and e2e6 takes a soldier, so it ends as "0 2". The largest-counter
// case cuts the last three characters, "0 1", off the start FEN and appends its own counters. The
// final lambda makes row names into test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Xiangqi, XiangqiProtocol,
    ::testing::Values(
        ProtocolCase { "Handshake",
            { { "uci",
                  { "id name xingwan-xiangqi", "id author Xingwan",
                      "option name Level type spin default 4 min 1 max 4", "uciok" } },
                { "isready", { "readyok" } }, { "ucinewgame", {} }, { "stop", {} }, { "", {} },
                { "  \r", {} } },
            kStart },
        ProtocolCase { "StartposWithMoves", { { "position startpos moves h2e2 h9g7", {} } },
            kAfterCentralCannon },
        ProtocolCase { "FenWithMoves",
            { { "position fen " + kAfterCentralCannon + " moves h0g2", {} } },
            "rnbakab1r/9/1c4nc1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C1N2/9/RNBAKAB1R b - - 3 2" },
        ProtocolCase { "FenWithoutCounters", { { "position fen 4k4/9/9/9/9/9/9/9/4A4/3K5 b", {} } },
            "4k4/9/9/9/9/9/9/9/4A4/3K5 b - - 0 1" },
        ProtocolCase { "CaptureResetsTheHalfmoveClock",
            { { "position startpos moves h2e2 h9g7 e2e6", {} } },
            "rnbakab1r/9/1c4nc1/p1p1C1p1p/9/9/P1P1P1P1P/1C7/9/RNBAKABNR b - - 0 2" },
        ProtocolCase { "PerftAfterMoves",
            { { "position startpos moves h2e2", {} }, { "go perft 1", perftLines(45) } } },
        ProtocolCase { "DisplayShowsTheBoardAndFen",
            { { "position startpos moves h2e2 h9g7", {} },
                { "d",
                    { "   a b c d e f g h i", "9  r n b a k a b . r", "8  . . . . . . . . .",
                        "7  . c . . . . n c .", "6  p . p . p . p . p", "5  . . . . . . . . .",
                        "4  . . . . . . . . .", "3  P . P . P . P . P", "2  . C . . C . . . .",
                        "1  . . . . . . . . .", "0  R N B A K A B N R",
                        "Fen: " + kAfterCentralCannon } } } },
        ProtocolCase { "MalformedFensKeepThePosition",
            { { "position startpos moves h2e2 h9g7", {} }, { "position fen", { kBadFen } },
                { "position fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9 w", { kBadFen } },
                { "position fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR x",
                    { kBadFen } },
                { "position fen rnbakabnr/9/1c5c2/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w",
                    { kBadFen } },
                { "position fen rnbakabnr/9/1c5c/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w",
                    { kBadFen } },
                { "position fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAXABNR w",
                    { kBadFen } },
                { "position fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - "
                  "-1 1",
                    { kBadFen } },
                { "position fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - "
                  "0 99999999999999999999",
                    { kBadFen } },
                { "position fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - "
                  "0 1 extra",
                    { kBadFen } },
                // Counters are bounded when read, so counting on can never overflow.
                { "position fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - "
                  "2147483647 2147483647 moves e0e1",
                    { kBadFen } },
                { "position fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - "
                  "100000 1",
                    { kBadFen } },
                { "position fen 3k5/9/9/9/9/9/9/9/9/9 w", { kBadFen } }, // no Red general
                { "position fen 3kk4/9/9/9/9/9/9/9/9/4K4 w", { kBadFen } }, // two generals
                { "position fen 9/9/9/9/4k4/9/9/9/9/4K4 w", { kBadFen } }, // outside the palace
                { "position fen 4k4/9/9/9/9/9/9/9/9/4K4 w", { kBadFen } }, // facing: Black in check
                { "position fen 4k4/9/9/9/9/9/9/9/9/3K5 w moves d0e0", { kIllegal } }, // facing
                { "position", { "info string error: position needs startpos or fen" } },
                { "position startpos h2e2", { "info string error: expected moves*" } } },
            kAfterCentralCannon },
        ProtocolCase { "IllegalMovesKeepThePosition",
            { { "position startpos moves h2e2 h9g7", {} },
                { "position startpos moves h2e2 h9g7 h7h0",
                    { kIllegal } }, // a Black piece on Red's turn
                { "position startpos moves b0d1", { kIllegal } }, // the horse's leg is blocked
                { "position startpos moves e3e5", { kIllegal } }, // two points
                { "position startpos moves h2e2 j9g7", { kIllegal } },
                { "position startpos moves h2e22", { kIllegal } },
                { "position startpos moves e0e0", { kIllegal } } },
            kAfterCentralCannon },
        ProtocolCase { "Levels",
            { { "setoption name Level value 3", {} },
                { "go", { "bestmove b2b9" } }, // the best of the top three
                { "setoption name Level value 1", {} },
                { "go", { "bestmove a3a4" } }, // any move: the first one with this random source
                { "setoption name level value 3", {} },
                { "go depth 5 movetime 100", { "bestmove b2b9" } },
                { "setoption name Level value 0", { "info string error: Level is a number*" } },
                { "setoption name Level value 5", { "info string error: Level is a number*" } },
                { "setoption name Level value x", { "info string error: Level is a number*" } },
                { "setoption name Hash value 16", { "info string error: unknown option Hash" } },
                { "setoption name Level", { "info string error: expected setoption*" } } } },
        ProtocolCase { "FinishedGameHasNoMove",
            { { "position fen 3k5/R8/9/9/9/9/9/9/9/4K4 b", {} }, { "go", { "bestmove (none)" } },
                { "go perft 2", { "Nodes searched: 0" } } } },
        ProtocolCase { "LargestCountersAccepted",
            { { "position fen " + kStart.substr(0, kStart.size() - 3) + "99999 99999", {} } },
            kStart.substr(0, kStart.size() - 3) + "99999 99999" },
        ProtocolCase { "PerftDepthBounds",
            { { "go perft 0",
                  { "info string error: go perft needs a depth from 1 to 5 (and may add nodes "
                    "N)" } },
                { "go perft 6", { "info string error: go perft*" } },
                { "go perft", { "info string error: go perft*" } },
                { "go perft 2 3", { "info string error: go perft*" } },
                { "go perft 99999999999999999999", { "info string error: go perft*" } } } },
        ProtocolCase { "UnknownCommandsAreNamedShortly",
            { { "xyzzy", { "info string unknown command: xyzzy" } },
                { std::string(5000, 'A'),
                    { "info string unknown command: " + std::string(40, 'A') + "..." } },
                { std::string("\x01\x7f", 2), { "info string unknown command: ??" } } } }),
    [](const auto& info) { return info.param.name; });

TEST(XiangqiEnginePerft, CountsFromTheStart)
{
    FixedRandom rng(0);
    Driven driven(rng);
    const Lines out = driven.send("go perft 3");
    // Red has 44 first moves, with a line for each, and the total makes 45.
    ASSERT_EQ(out.size(), 45u);
    EXPECT_EQ(out.front(), "a3a4: 1964"); // a soldier first: generation runs by index
    EXPECT_EQ(out.back(), "Nodes searched: 79666");
}

// Reads the total from the last line; 16 is the length of "Nodes searched: ". Without such a line
// it returns the largest value, which fails the equality and upper-bound checks made on it. A
// lower bound alone would let it pass.
std::uint64_t nodesSearched(const Lines& out)
{
    return out.empty() || out.back().rfind("Nodes searched: ", 0) != 0
        ? UINT64_MAX
        : std::stoull(out.back().substr(16));
}

// A count stops at its node budget and says it is incomplete; the root moves it lists are
// the ones counted in full.
TEST(XiangqiEnginePerft, StopsAtTheNodeBudget)
{
    FixedRandom rng(0);
    Driven driven(rng);
    const Lines out = driven.send("go perft 3 nodes 10000");
    // The next check reads the last line but one, so two lines must exist.
    ASSERT_GE(out.size(), 2u);
    // The note stands before the total, which is printed for an incomplete count too.
    EXPECT_TRUE(matches(out[out.size() - 2], "info string perft stopped after *"));
    EXPECT_LT(nodesSearched(out), 79666u);
    EXPECT_GE(nodesSearched(out), 1964u * 4); // a few root moves of about 2000 leaves each
    // The first root move needs 1964 nodes, well inside the budget of 10000, so its figure is the
    // same as in a full count.
    EXPECT_EQ(out.front(), "a3a4: 1964");
    // A budget the count never reaches changes nothing.
    EXPECT_EQ(nodesSearched(driven.send("go perft 3 nodes 79666")), 79666u);
    // A missing number, a negative one and an unknown word. at(0) throws if the engine says
    // nothing, so silence fails the test as well.
    for (const char* bad : { "go perft 3 nodes", "go perft 3 nodes -1", "go perft 3 depth 9" })
        EXPECT_TRUE(matches(driven.send(bad).at(0), "info string error: go perft*")) << bad;
}

// perft(5) takes seconds: "stop" ends it at once, "isready" is answered meanwhile.
TEST(XiangqiEnginePerft, StopEndsALongCount)
{
    FixedRandom rng(0);
    Running running(rng);
    XiangqiEngine& engine = running.engine;
    // Returns while the count is still running; otherwise the two lines below would come too late
    // to show anything.
    engine.handle("go perft 5");
    engine.handle("isready");
    engine.handle("stop");
    // Waits for the working thread to write its note and total, so the snapshot below holds the
    // complete answer.
    engine.finish();
    const Lines out = running.lines();
    ASSERT_GE(out.size(), 3u);
    // The answer to "isready" has to come ahead of all output of the count, not wait in line
    // behind it.
    EXPECT_EQ(out.front(), "readyok");
    EXPECT_TRUE(matches(out[out.size() - 2], "info string perft stopped after *"));
    // The full number of leaves at depth 5 from the start; a smaller total shows that the count
    // really broke off.
    EXPECT_LT(nodesSearched(out), 133312995u);
}

// Level 4 searches: an info line per finished iteration, then the best move.
TEST(XiangqiEngineSearch, ReportsEachIterationThenTheMove)
{
    FixedRandom rng(0);
    Driven driven(rng);
    const Lines out = driven.send("go depth 3");
    // Three iterations give three info lines, and the best move is the fourth.
    ASSERT_EQ(out.size(), 4u);
    // Has to match the entire line. The first group catches the depth, the score must be in
    // centipawns, and the pv needs at least one move.
    const std::regex info(
        R"(info depth (\d+) score cp -?\d+ nodes \d+ nps \d+ time \d+ pv( [a-i]\d[a-i]\d)+)");
    for (int depth = 1; depth <= 3; ++depth) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(out[depth - 1], match, info)) << out[depth - 1];
        EXPECT_EQ(match[1], std::to_string(depth));
    }
    // "bestmove " has 9 characters, hence the substr(9) wherever a move is read from such a line.
    ASSERT_EQ(out[3].rfind("bestmove ", 0), 0u);
    const auto move = parseMove(out[3].substr(9));
    ASSERT_TRUE(move) << out[3];
    // No position was sent, so the move is judged from the start position of a new game.
    EXPECT_TRUE(XiangqiGame().isLegal(*move));
    // The same seed and node budget give the same move.
    EXPECT_EQ(driven.send("go nodes 20000").back(), driven.send("go nodes 20000").back());
}

TEST(XiangqiEngineSearch, ReportsAMate)
{
    FixedRandom rng(0);
    Driven driven(rng);
    // Mate in one: a rook reaching the d file, as by a2d2, checks the general on d9. On d8 it
    // stays on that file, c9 is outside the palace, and on e9 it would face Red's general down the
    // open e file.
    driven.send("position fen 3k5/9/9/9/9/9/9/R8/1R7/4K4 w");
    const Lines out = driven.send("go depth 4");
    ASSERT_FALSE(out.empty());
    // The last info line before the best move. The space after the 1 keeps a "mate 10" or "mate
    // 12" from matching.
    EXPECT_NE(out[out.size() - 2].find(" score mate 1 "), std::string::npos) << out[out.size() - 2];
    // A copy of the engine's game: the mating move is played on it to prove the announced mate on
    // the board.
    XiangqiGame game = driven.engine.game();
    ASSERT_TRUE(game.play(*parseMove(out.back().substr(9))));
    EXPECT_TRUE(game.over());
    EXPECT_EQ(game.winner(), kRed);
}

// Time limits, clocks and the endless search all end in a legal best move; bad limits are
// refused.
TEST(XiangqiEngineSearch, LimitsAndClocks)
{
    FixedRandom rng(0);
    Driven driven(rng);
    // Each limit has to end the search by itself, as send() waits for the end and no "stop" is
    // sent. Red is to move, so `wtime` alone is enough in the last one.
    for (const char* go : { "go movetime 60", "go wtime 3000 btime 3000 winc 0 binc 0",
             "go nodes 3000 depth 30", "go wtime 500 movestogo 5" }) {
        const Lines out = driven.send(go);
        ASSERT_FALSE(out.empty()) << go;
        ASSERT_EQ(out.back().rfind("bestmove ", 0), 0u) << go;
        EXPECT_TRUE(XiangqiGame().isLegal(*parseMove(out.back().substr(9)))) << go;
    }
    // A missing value, a word for a number, a negative number and an unknown limit; each must give
    // an error instead of starting a search.
    for (const char* bad : { "go movetime", "go movetime x", "go depth -1", "go sideways 3" })
        EXPECT_TRUE(matches(driven.send(bad).at(0), "info string error: *")) << bad;
}

// "go infinite" searches until "stop"; meanwhile the engine still answers.
TEST(XiangqiEngineSearch, InfiniteUntilStop)
{
    FixedRandom rng(0);
    Running running(rng);
    XiangqiEngine& engine = running.engine;
    engine.handle("go infinite");
    ASSERT_TRUE(running.waitFor("info depth")); // the search is under way
    engine.handle("isready");
    {
        const Lines out = running.lines();
        // Needs no waiting: "isready" is answered before handle() returns.
        EXPECT_EQ(std::count(out.begin(), out.end(), "readyok"), 1);
        // A best move at this point would mean that the endless search had ended without "stop".
        EXPECT_TRUE(std::none_of(out.begin(), out.end(),
            [](const std::string& l) { return l.rfind("bestmove", 0) == 0; }));
    }
    engine.handle("stop");
    // The best move comes from the searching thread after "stop", so the lines are read once that
    // thread is done.
    engine.finish();
    const Lines out = running.lines();
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back().rfind("bestmove ", 0), 0u);
}

TEST(XiangqiEngine, QuitStopsTheEngine)
{
    FixedRandom rng(0);
    Driven driven(rng);
    EXPECT_TRUE(driven.send("quit").empty());
    EXPECT_TRUE(driven.engine.finished());
}

// Runs the executable through the shell with `input` as its standard input and returns its
// standard output. A non-zero exit is recorded as a failure. If the setup fails the result is
// empty, since ADD_FAILURE alone does not leave the function.
std::string run(const std::string& args, const std::string& input)
{
    const char* bin = std::getenv("XIANGQI_BIN");
    if (bin == nullptr) {
        ADD_FAILURE() << "XIANGQI_BIN is not set";
        return {};
    }
    // A writable array, because mkstemp puts the real name in place of the X's.
    char script[] = "/tmp/xiangqi-script-XXXXXX";
    const int fd = mkstemp(script);
    if (fd < 0) {
        ADD_FAILURE() << "no temporary file";
        return {};
    }
    // mkstemp serves to create a unique file; it is written through its name below, so this
    // descriptor is not needed.
    close(fd);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the command reads it.
    std::ofstream(script) << input;
    // The paths are quoted against spaces. `args` is not, so that the shell splits "--seed 7" into
    // two arguments.
    const std::string command = std::string("'") + bin + "' " + args + " < '" + script + "'";
    // A popen pipe goes one way, here from the program to the test; that is why the input comes
    // from a file.
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char buffer[256];
    // Reads at most 255 characters at a time; a longer line arrives in pieces that join up again
    // in `output`.
    while (pipe && std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    // Waits for the program to end, so the script file may be removed afterwards. Without a pipe
    // the -1 fails the check below.
    const int status = pipe ? pclose(pipe) : -1;
    std::remove(script);
    EXPECT_EQ(status, 0);
    return output;
}

// The executable itself, fed a script on standard input.
TEST(XiangqiExecutable, SpeaksThroughAPipe)
{
    const std::string output = run("--seed 7",
        "uci\nisready\nposition startpos moves h2e2 h9g7\ngo perft 3\nposition startpos moves "
        "h2h0\nd\nbogus\nquit\nisready\n");
    std::istringstream lines(output);
    Lines got;
    for (std::string line; std::getline(lines, line);)
        got.push_back(line);
    // In order: 4 lines for "uci", 1 for "isready", 36 for perft, 1 error, 12 for "d" and 1 for
    // the unknown command, 55 in all. The indices below follow from these sums.
    ASSERT_EQ(got.size(), 4u + 1 + 36 + 1 + 12 + 1) << output; // perft: 35 moves + total
    EXPECT_EQ(got[3], "uciok");
    EXPECT_EQ(got[4], "readyok");
    EXPECT_EQ(got[5], "a3a4: 1464");
    EXPECT_EQ(got[5 + 35], "Nodes searched: 51045");
    EXPECT_EQ(got[5 + 36], "info string error: illegal move h2h0, position unchanged");
    // The last of the twelve display lines, after the column letters and ten rows. It still shows
    // the position from before the refused h2h0.
    EXPECT_EQ(got[5 + 36 + 12], "Fen: " + kAfterCentralCannon);
    EXPECT_EQ(got.back(), "info string unknown command: bogus"); // nothing after quit
}

// A line over the limit is refused with an error and never kept whole; the engine reads on.
TEST(XiangqiExecutable, RefusesOverlongLines)
{
    // The second long line is a valid command padded with spaces inside. Were it accepted, the
    // cannon would move and the final FEN would differ from the start.
    const std::string output = run("",
        "isready\n" + std::string(200000, 'x') + "\nisready\nposition startpos moves "
            + std::string(70000, ' ') + "h2e2\nd\nquit\n");
    std::istringstream lines(output);
    Lines got;
    for (std::string line; std::getline(lines, line);)
        got.push_back(line);
    // The four fixed indices below need this many lines; the display from "d" follows them.
    ASSERT_GE(got.size(), 4u) << output;
    EXPECT_EQ(got[0], "readyok");
    EXPECT_EQ(got[1], "info string error: line longer than 65536 characters, ignored");
    EXPECT_EQ(got[2], "readyok");
    EXPECT_EQ(got[3], "info string error: line longer than 65536 characters, ignored");
    EXPECT_EQ(got.back(), "Fen: " + kStart); // the refused line moved nothing
}

// "stop" reaches the engine while it counts: the long count ends at once, incomplete.
TEST(XiangqiExecutable, StopEndsAPerftThroughAPipe)
{
    const std::string output = run("", "go perft 5\nstop\nisready\nquit\n");
    EXPECT_NE(output.find("info string perft stopped after "), std::string::npos) << output;
    // The line breaks on both sides ask for a line of its own with other output before it. Its
    // exact index is left open, as the number of root moves counted before "stop" depends on
    // timing.
    EXPECT_NE(output.find("\nreadyok\n"), std::string::npos) << output;
}

TEST(XiangqiExecutable, SeededPlayIsReproducibleAtEveryLevel)
{
    std::string script = "position startpos\n";
    // All four levels are asked in one process. "go" names a move without playing it, so each
    // level answers for the start position.
    for (int level = 1; level <= 4; ++level)
        script += "setoption name Level value " + std::to_string(level) + "\ngo\n";
    script += "quit\n";
    // Level 4 reports its iterations (with their timings) before its move: only the moves
    // are compared.
    const auto moves = [&] {
        // Each call starts a new process with the same seed, so equal lists mean equal play from a
        // fresh start.
        std::istringstream lines(run("--seed 42", script));
        std::vector<std::string> found;
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("info depth ", 0) != 0)
                found.push_back(line);
        return found;
    };
    const std::vector<std::string> first = moves();
    EXPECT_EQ(first, moves());
    // "position" and "setoption" are silent when accepted, which leaves one best move per level.
    ASSERT_EQ(first.size(), 4u);
    for (const std::string& line : first) {
        ASSERT_EQ(line.rfind("bestmove ", 0), 0u) << line;
        const auto move = parseMove(line.substr(9));
        ASSERT_TRUE(move) << line;
        EXPECT_TRUE(XiangqiGame().isLegal({ move->from, move->to })) << line;
    }
}

// Does not use run(), which expects exit status 0; here each argument list must be turned down
// with status 2.
TEST(XiangqiExecutable, RefusesBadArguments)
{
    const char* bin = std::getenv("XIANGQI_BIN");
    ASSERT_NE(bin, nullptr);
    for (const char* args :
        { "--seed", "--seed x", "--seed -1", "--level 5", "--level", "--depth 3", "--seed 1 x" }) {
        // With empty input, a program that accepted the arguments would reach the end of its input
        // instead of waiting for the terminal.
        const std::string command
            = std::string("'") + bin + "' " + args + " < /dev/null > /dev/null 2>&1";
        const int status = std::system(command.c_str());
        // system() returns a wait status, whose exit code has meaning after a normal exit only.
        // Asking for exactly 2 also tells a refusal from the shell's 127 for a program it cannot
        // find.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << args;
    }
}

} // namespace
