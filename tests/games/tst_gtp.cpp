// The Go Text Protocol of xingwan-gtp: the engine driven with strings, then the executable
// driven through a pipe.
#include "goboardtext.h"
#include <games/gtpengine.h>
#include <games/gtptext.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Tests the text protocol at two levels: scripts of commands and expected answers fed to a
// GtpEngine inside the test process, and a whole session run through the executable named by
// GTP_BIN. An Exchange is one step of a script, and the steps share one engine, so a later answer
// can depend on the stones, captures and komi left by earlier ones. Separate engine tests cover
// the drawn board, vertex names, generated moves and the clock. For the executable, runEngine
// stores the input in a temporary file, redirects it to the program and hands back the printed
// text with the wait status.
struct Exchange {
    std::string in;
    std::string out; // the whole answer without its blank line; "" for silence
};

// The exchanges run from first to last on a single engine, so inserting or moving one can change
// what the later ones must expect.
struct ProtocolCase {
    std::string name;
    std::vector<Exchange> script;
};

// gtest finds this overload by argument-dependent lookup, so it has to stay in the namespace of
// ProtocolCase. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const ProtocolCase& c, std::ostream* os) { *os << c.name; }

class GtpProtocol : public ::testing::TestWithParam<ProtocolCase> { };

TEST_P(GtpProtocol, AnswersEachCommand)
{
    SeededRandom rng(1);
    GtpEngine engine(rng);
    int line = 0;
    for (const Exchange& e : GetParam().script) {
        const std::string got = engine.handle(e.in);
        // The closing blank line is added here, so "=" in a script means "=\n\n" from the engine.
        // An empty out demands no output at all, not even that blank line. The reported line
        // counts from 0.
        EXPECT_EQ(got, e.out.empty() ? "" : e.out + "\n\n") << "line " << line << ": " << e.in;
        ++line;
    }
}

INSTANTIATE_TEST_SUITE_P(Go, GtpProtocol,
    ::testing::Values(ProtocolCase { "Identity",
                          { { "protocol_version", "= 2" }, { "name", "= xingwan-gtp" },
                              { "version", "= 1.0" } } },
        ProtocolCase { "IdsAreEchoed",
            { { "7 name", "=7 xingwan-gtp" }, { "12 frobnicate", "?12 unknown command" },
                { "3 play b D4", "=3" }, { "4 play w D4", "?4 illegal move" } } },
        ProtocolCase { "KnownCommands",
            { { "known_command genmove", "= true" }, { "known_command fly", "= false" },
                { "known_command", "? syntax error" } } },
        ProtocolCase { "OnlyNineteen",
            { { "boardsize 19", "=" }, { "boardsize 9", "? unacceptable size" },
                { "boardsize 0", "? unacceptable size" },
                { "boardsize 99999999999999999999999", "? unacceptable size" },
                { "boardsize 019", "=" }, { "boardsize x", "? syntax error" },
                { "boardsize", "? syntax error" } } },
        // The score counts the komi for White; a bad komi leaves the last good one.
        ProtocolCase { "KomiCountsForWhite",
            { { "komi 6.5", "=" }, { "komi abc", "? syntax error" },
                { "komi 1e999", "? syntax error" }, { "komi nan", "? syntax error" },
                { "play b A1", "=" }, { "final_score", "= B+354.5" }, { "komi 361", "=" },
                { "final_score", "= 0" }, { "komi 400.25", "=" }, { "final_score", "= W+39.25" },
                { "komi -3", "=" }, { "clear_board", "=" }, { "final_score", "= B+3" } } },
        ProtocolCase { "VerticesFromTheBottomWithoutI",
            { { "play b A1", "=" }, { "play w t19", "=" }, { "play b J10", "=" },
                { "list_stones black", "= J10 A1" }, { "list_stones W", "= T19" },
                { "play b I5", "? syntax error" }, { "play b A20", "? syntax error" },
                { "play b A0", "? syntax error" }, { "play b Z1", "? syntax error" },
                { "play b A", "? syntax error" }, { "play b A1x", "? syntax error" },
                { "play red A2", "? syntax error" }, { "play b", "? syntax error" },
                { "play b A2 A3", "? syntax error" } } },
        ProtocolCase { "CommentsBlanksAndControls",
            { { "", "" }, { "   ", "" }, { "# just a note", "" },
                { "name # trailing", "= xingwan-gtp" }, { "\tname\r", "= xingwan-gtp" },
                { "na\x01me", "= xingwan-gtp" }, { "5", "?5 missing command" } } },
        // White's corner stone is taken; filling the corner again is suicide for white.
        ProtocolCase { "CaptureThenSuicide",
            { { "play b B19", "=" }, { "play w A19", "=" }, { "play b A18", "=" },
                { "captures b", "= 1" }, { "captures white", "= 0" }, { "list_stones w", "=" },
                { "is_legal w A19", "= 0" }, { "play w A19", "? illegal move" },
                { "is_legal b A19", "= 1" }, { "is_legal w pass", "= 1" },
                { "is_legal w Q", "? syntax error" }, { "is_legal A19", "? syntax error" } } },
        ProtocolCase { "UndoRestoresCapturesToo",
            { { "undo", "? cannot undo" }, { "play b B19", "=" }, { "play w A19", "=" },
                { "play b A18", "=" }, { "captures black", "= 1" }, { "undo", "=" },
                { "captures black", "= 0" }, { "list_stones w", "= A19" }, { "undo", "=" },
                { "undo", "=" }, { "list_stones b", "=" }, { "undo", "? cannot undo" } } },
        ProtocolCase { "ScoresAndClear",
            { { "final_score", "= 0" }, { "play w K10", "=" }, { "final_score", "= W+361" },
                { "play b K11", "=" }, { "final_score", "= 0" }, { "clear_board", "=" },
                { "list_stones b", "=" } } },
        ProtocolCase { "QuitAnswers", { { "9 quit", "=9" } } }),
    [](const auto& info) { return info.param.name; });

TEST(GtpEngineTest, ShowboardDrawsTheBoardAndCaptures)
{
    SeededRandom rng(1);
    GtpEngine engine(rng);
    engine.handle("play b D4");
    engine.handle("play w Q16");
    const std::string board = engine.handle("showboard");
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the text begins with this header.
    EXPECT_EQ(board.rfind("= \n   A B C D E F G H J K L M N O P Q R S T\n19 .", 0), 0u) << board;
    EXPECT_NE(board.find("\n 4 . . . X . "), std::string::npos) << board;
    // Q is the sixteenth column, not the seventeenth, because the letters skip I; fifteen dots
    // therefore stand before the stone.
    EXPECT_NE(board.find("\n16 . . . . . . . . . . . . . . . O . . . 16\n"), std::string::npos);
    EXPECT_NE(board.find("BLACK (X) has captured 0 stones"), std::string::npos);
    EXPECT_EQ(board.substr(board.size() - 2), "\n\n");
}

TEST(GtpEngineTest, VertexNamesRoundTrip)
{
    // Runs over the indices of the board points only; a pass is not among them and is checked on
    // its own below.
    for (int i = 0; i < GoGame::kCells; ++i)
        ASSERT_EQ(Gtp::parseVertex(Gtp::vertex(Point(i))), Point(i)) << i;
    // Rows count down from the top and ranks up from the bottom, so rank = 19 - row: row 0 is 19
    // and row 18 is 1. Column 8 is the ninth letter in use, which is J.
    EXPECT_EQ(Gtp::vertex(Point(pt(0, 0))), "A19");
    EXPECT_EQ(Gtp::vertex(Point(pt(18, 18))), "T1");
    EXPECT_EQ(Gtp::vertex(Point(pt(18, 8))), "J1");
    EXPECT_EQ(Gtp::vertex(Point::pass()), "pass");
    EXPECT_EQ(Gtp::parseVertex("PASS"), Point::pass());
    EXPECT_EQ(Gtp::parseVertex("I5"), std::nullopt);
}

// genmove plays for the colour asked, whoever is to move, and passes when nothing is legal.
TEST(GtpEngineTest, GenmoveAnswersLegalPoints)
{
    SeededRandom rng(3);
    GtpEngine engine(rng, 3);
    int passes = 0;
    for (int ply = 0; ply < 200; ++ply) {
        const std::string color = ply % 2 == 0 ? "b" : "w";
        const std::string answer = engine.handle("genmove " + color);
        ASSERT_EQ(answer.rfind("= ", 0), 0u) << answer;
        // Strips the leading "= " and the two line ends: "= D4\n\n" has 6 characters, so 6 - 4 = 2
        // are kept from position 2, giving "D4".
        const std::string move = answer.substr(2, answer.size() - 4);
        if (move == "pass") {
            ++passes;
            continue;
        }
        const auto point = Gtp::parseVertex(move);
        ASSERT_TRUE(point && point->isPoint()) << move;
        // The stone must have the colour that was asked for: 1 is black and 2 is white.
        ASSERT_EQ(engine.game().at(point->index()), color == "b" ? 1 : 2) << move;
    }
    // Passes are expected to stay out of the history, so recorded stones and counted passes
    // together must make up the 200 requests. A move answered but not recorded, or recorded twice,
    // breaks the sum.
    EXPECT_EQ(engine.game().history().size() + passes, 200u);
}

// Level 4 searches; the clock commands set how long.
TEST(GtpEngineTest, SearchesWithinTheClock)
{
    SeededRandom rng(3);
    GtpEngine engine(rng);
    engine.setPlayouts(300);
    // The refused lines have a missing argument, negative seconds, a word in place of a number or
    // an unknown colour. Fractions such as 0.5 seconds are accepted.
    for (const auto& [in, out] : std::vector<std::pair<std::string, std::string>> {
             { "time_settings 0 1 1", "=" }, { "time_settings 300 5", "? syntax error" },
             { "time_settings -1 5 1", "? syntax error" },
             { "time_settings 1 x 1", "? syntax error" }, { "time_left b 0.5 1", "=" },
             { "time_left purple 3 0", "? syntax error" }, { "time_left w 10", "? syntax error" },
             { "known_command time_left", "= true" } })
        EXPECT_EQ(engine.handle(in), out + "\n\n") << in;
    // Half a second left for one stone: the search keeps to it.
    const auto started = std::chrono::steady_clock::now();
    const std::string answer = engine.handle("genmove b");
    // Leaves 200 ms on top of the half second for the work around the search and for a busy
    // machine.
    EXPECT_LE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(700));
    const auto point = Gtp::parseVertex(answer.substr(2, answer.size() - 4));
    ASSERT_TRUE(point && point->isPoint()) << answer;
    EXPECT_EQ(engine.game().at(point->index()), 1);
    EXPECT_EQ(engine.handle("xingwan-search_stats").rfind("= playouts ", 0), 0u);
    // Without a clock: a playout budget, the same move for the same seed.
    SeededRandom a(9), b(9);
    // Each engine gets its own generator with the same seed, so the draws of one cannot shift
    // those of the other.
    GtpEngine first(a), second(b);
    first.setPlayouts(400);
    second.setPlayouts(400);
    // The order in which the two arguments are evaluated is unspecified, which does no harm as the
    // engines share no state.
    EXPECT_EQ(first.handle("genmove w"), second.handle("genmove w"));
}

// Feeds the input through a file because popen opens the pipe in one direction only, here for
// reading the answers. The early returns give a message in place of the output and leave *status
// untouched, so the caller must set it to a failing value first.
std::string runEngine(const std::string& input, int* status)
{
    const char* bin = std::getenv("GTP_BIN");
    if (!bin)
        return "GTP_BIN is not set";
    // mkstemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char script[] = "/tmp/gtp-script-XXXXXX";
    const int fd = mkstemp(script);
    if (fd < 0)
        return "no temporary file";
    close(fd);
    {
        // The inner block closes the stream, and so flushes it, before the program starts to read
        // the file.
        std::ofstream out(script, std::ios::binary);
        out << input;
    }
    const std::string command = std::string("'") + bin + "' --seed 5 < '" + script + "'";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char buffer[512];
    // A line longer than the buffer arrives in several pieces, which appending joins again.
    while (pipe && std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    *status = pipe ? pclose(pipe) : -1;
    // Comes after pclose, which waits for the program to end, so the file exists for as long as it
    // may be read.
    std::remove(script);
    return output;
}

// A short game with a capture and a ko through a pipe, the count, and bad commands that
// leave the engine running.
TEST(GtpExecutable, PlaysAShortGameThroughAPipe)
{
    // Stays -1 when runEngine gives up early, so the status check below fails as well.
    int status = -1;
    // 19 . X O .   Black takes B18 at C18; White may not retake at B18 at once, but may
    // 18 X O . O   after K10 and K12. The count: A19 for black, C18 for white.
    // 17 . X O .
    const std::string output = runEngine("1 boardsize 19\n"
                                         "2 play b B19\n3 play w C19\n"
                                         "4 play b A18\n5 play w B18\n"
                                         "6 play b B17\n7 play w C17\n"
                                         "8 play w D18\n"
                                         "9 play b C18\n"
                                         "10 play w B18\n"
                                         "11 play w K10\n12 play b K12\n"
                                         "13 play w B18\n"
                                         "14 captures b\n15 captures w\n"
                                         "16 final_score\n"
                                         "17 play b\n18 boardsize 13\n19 genmove purple\n"
                                         "20 frobnicate\n"
            + std::string(5000, 'x') + "\n21 list_stones b\n22 quit\n23 name\n",
        &status);
    EXPECT_EQ(status, 0);
    // White wins by one without komi: five stones and C18 make 6, four black stones and A19 make
    // 5. The overlong line gets a single answer without an id, and command 21 still works, so its
    // remainder is not read as further commands. Nothing answers command 23, as quit has ended the
    // session.
    EXPECT_EQ(output,
        "=1\n\n=2\n\n=3\n\n=4\n\n=5\n\n=6\n\n=7\n\n=8\n\n"
        "=9\n\n"
        "?10 illegal move\n\n"
        "=11\n\n=12\n\n"
        "=13\n\n"
        "=14 1\n\n=15 1\n\n"
        "=16 W+1\n\n"
        "?17 syntax error\n\n?18 unacceptable size\n\n?19 syntax error\n\n"
        "?20 unknown command\n\n"
        "? command line too long\n\n"
        "=21 B19 A18 B17 K12\n\n"
        "=22\n\n");
}

TEST(GtpExecutable, BadSeedIsRefused)
{
    const char* bin = std::getenv("GTP_BIN");
    // Has to stop the test here, since joining a null pointer to a std::string below is undefined.
    ASSERT_NE(bin, nullptr);
    for (const char* seed : { "x", "-1", "", "99999999999999999999999" }) {
        // With /dev/null as input, a program that wrongly accepted the seed would meet the end of
        // input instead of waiting on the terminal.
        const std::string command
            = std::string("'") + bin + "' --seed '" + seed + "' </dev/null 2>/dev/null";
        EXPECT_NE(std::system(command.c_str()), 0) << seed;
    }
}

} // namespace
