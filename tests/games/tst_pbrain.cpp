// The Gomocup text protocol of pbrain-xingwan: the engine driven with strings, then the
// executable driven through a pipe.
#include "boardtext.h"
#include <games/pbrainengine.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string answer(PbrainEngine& engine, std::string_view line)
{
    return engine.handle(line).value_or("<none>");
}

struct Exchange {
    std::string in;
    std::string out; // "<none>" for silence; a trailing '*' matches any rest
};

struct ProtocolCase {
    std::string name;
    std::vector<Exchange> script;
};

// Makes gtest print the case name on failure; it must share the namespace of ProtocolCase to be
// found.
void PrintTo(const ProtocolCase& c, std::ostream* os) { *os << c.name; }

class PbrainProtocol : public ::testing::TestWithParam<ProtocolCase> { };

TEST_P(PbrainProtocol, AnswersEachLine)
{
    // A fixed source instead of a seeded one, so that scripts can name the exact reply, such as
    // "1,1" to BEGIN.
    FixedRandom rng(0);
    PbrainEngine engine(rng);
    int line = 0;
    for (const Exchange& e : GetParam().script) {
        const std::string got = answer(engine, e.in);
        // Both sides are cut to the length before the star: "ERROR *" compares only the six
        // characters "ERROR ". The test for empty comes first because back() on an empty string is
        // undefined.
        if (!e.out.empty() && e.out.back() == '*')
            EXPECT_EQ(got.substr(0, e.out.size() - 1), e.out.substr(0, e.out.size() - 1))
                << "line " << line << ": " << e.in;
        else
            EXPECT_EQ(got, e.out) << "line " << line << ": " << e.in;
        ++line;
    }
    // No script sends END, so the engine must still be running, even after refused lines or after
    // it has completed five.
    EXPECT_FALSE(engine.finished());
}

// Points are x,y counted from 0. A refused line must leave the state as it was: after the bad
// turns, TURN 7,7 still gets 6,6, and only then are both points taken. Between BOARD and DONE each
// line is read as a stone, so TURN 3,4 is an error there and a second stone on 7,7 is refused
// while the first stays. BOARD directly followed by DONE gives an empty board, hence the opening
// move 1,1.
std::vector<ProtocolCase> protocolCases()
{
    return {
        { "StartAndOpen", { { "START 15", "OK" }, { "BEGIN", "1,1" } } },
        { "OtherSizesRefused",
            { { "START 20", "ERROR *" }, { "START", "ERROR *" }, { "START 15x", "ERROR *" },
                { "BEGIN", "ERROR *" }, { "START 15", "OK" } } },
        { "CommandsBeforeStartRefused",
            { { "TURN 7,7", "ERROR *" }, { "BEGIN", "ERROR *" }, { "BOARD", "ERROR *" },
                { "RESTART", "ERROR *" } } },
        { "TurnAnswersNearTheStone", { { "START 15", "OK" }, { "TURN 7,7", "6,6" } } },
        { "MalformedTurnsKeepTheGame",
            { { "START 15", "OK" }, { "TURN 7", "ERROR *" }, { "TURN 15,0", "ERROR *" },
                { "TURN -1,3", "ERROR *" }, { "TURN a,b", "ERROR *" }, { "TURN 1,2,3", "ERROR *" },
                { "TURN 99999999999999999999,1", "ERROR *" }, { "TURN 7,7", "6,6" },
                { "TURN 7,7", "ERROR *" }, { "TURN 6,6", "ERROR *" } } },
        { "WindowsLineEndingsAndCase", { { "start 15\r", "OK" }, { "turn 7,7\r", "6,6" } } },
        { "InfoIsSilent",
            { { "INFO timeout_turn 5000", "<none>" }, { "INFO level 4", "<none>" },
                { "INFO", "<none>" }, { "INFO level 0", "ERROR *" }, { "INFO level 5", "ERROR *" },
                { "INFO level x", "ERROR *" }, { "INFO level", "ERROR *" } } },
        { "About",
            { { "ABOUT",
                R"(name="pbrain-xingwan", version="1.0", author="Xingwan", country="CN")" } } },
        { "UnknownCommand", { { "SWAP2BOARD", "UNKNOWN *" }, { "", "<none>" } } },
        // Own stones are 1: with four of its own in a row the engine completes five.
        { "BoardThenWin",
            { { "START 15", "OK" }, { "BOARD", "<none>" }, { "3,7,1", "<none>" },
                { "4,7,1", "<none>" }, { "5,7,1", "<none>" }, { "6,7,1", "<none>" },
                { "0,0,2", "<none>" }, { "1,0,2", "<none>" }, { "2,0,2", "<none>" },
                { "DONE", "2,7" } } },
        // Opponent stones are 2: four of them get blocked at the lower end.
        { "BoardThenBlock",
            { { "START 15", "OK" }, { "BOARD", "<none>" }, { "3,7,2", "<none>" },
                { "4,7,2", "<none>" }, { "5,7,2", "<none>" }, { "6,7,2", "<none>" },
                { "0,0,1", "<none>" }, { "DONE", "2,7" } } },
        { "BadBoardLinesKeepReading",
            { { "START 15", "OK" }, { "BOARD", "<none>" }, { "3,7", "ERROR *" },
                { "3,7,3", "ERROR *" }, { "15,7,1", "ERROR *" }, { "TURN 3,4", "ERROR *" },
                { "7,7,2", "<none>" }, { "7,7,1", "ERROR *" }, { "DONE", "6,6" } } },
        { "BoardReplacesThePosition",
            { { "START 15", "OK" }, { "TURN 7,7", "6,6" }, { "BOARD", "<none>" },
                { "DONE", "1,1" } } },
        { "RestartClears",
            { { "START 15", "OK" }, { "TURN 7,7", "6,6" }, { "RESTART", "OK" },
                { "BEGIN", "1,1" } } },
        { "Takeback",
            { { "START 15", "OK" }, { "TURN 7,7", "6,6" }, { "TAKEBACK 6,6", "OK" },
                { "TAKEBACK 6,6", "ERROR *" }, { "TAKEBACK 7,7", "OK" }, { "BEGIN", "1,1" } } },
    };
}

INSTANTIATE_TEST_SUITE_P(Lines, PbrainProtocol, ::testing::ValuesIn(protocolCases()),
    [](const auto& info) { return info.param.name; });

TEST(PbrainLevels, LevelOnePlaysTheRandomPoint)
{
    FixedRandom rng(-1);
    PbrainEngine engine(rng);
    EXPECT_EQ(answer(engine, "START 15"), "OK");
    EXPECT_EQ(answer(engine, "INFO level 1"), "<none>");
    EXPECT_EQ(engine.level(), 1);
    // The last cell of the board: 14 * 15 + 14 = 224, the highest index below the bound of 225
    // checked next.
    EXPECT_EQ(answer(engine, "BEGIN"), "14,14");
    EXPECT_EQ(rng.lastBound, 225);
}

TEST(PbrainLevels, FullBoardIsAnError)
{
    FixedRandom rng(0);
    PbrainEngine engine(rng);
    EXPECT_EQ(answer(engine, "START 15"), "OK");
    EXPECT_EQ(answer(engine, "BOARD"), "<none>");
    for (int y = 0; y < 15; ++y) {
        for (int x = 0; x < 15; ++x) {
            // Fills the board without five in a row. Along a row the colours run 1 1 2 2, each
            // step down a column swaps the colour, and on both diagonals the sum changes by 3
            // modulo 4, so no run is longer than two.
            const int who = (x + 2 * y) % 4 < 2 ? 1 : 2;
            ASSERT_EQ(answer(engine,
                          std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(who)),
                "<none>");
        }
    }
    EXPECT_EQ(answer(engine, "DONE").rfind("ERROR", 0), 0u);
    // The engine must still answer ordinary commands after the error.
    EXPECT_EQ(answer(engine, "ABOUT").rfind("name=", 0), 0u);
}

// A whole game of the engine against itself through two instances: every answer is a legal,
// fresh point, until someone has five or the board is full.
TEST(PbrainLevels, SelfPlayKeepsBothBoardsInStep)
{
    for (const int level : { 1, 2, 4 }) {
        SeededRandom rngA(level), rngB(level + 100);
        PbrainEngine a(rngA), b(rngB);
        const std::string info = "INFO level " + std::to_string(level);
        for (PbrainEngine* e : { &a, &b }) {
            ASSERT_EQ(answer(*e, "START 15"), "OK");
            ASSERT_EQ(answer(*e, info), "<none>");
        }
        // The referee's board, kept apart from both engines, so an engine that loses track of the
        // position is caught by its next clash with a stone here.
        GomokuAI::Board shared {};
        std::string move = answer(a, "BEGIN");
        Side side = Side::First;
        for (int ply = 0; ply < 225; ++ply) {
            const auto comma = move.find(',');
            ASSERT_NE(comma, std::string::npos) << move;
            // Turns "x,y" into y * 15 + x: "6,7" becomes 7 * 15 + 6 = 111.
            const int index
                = std::stoi(move.substr(comma + 1)) * 15 + std::stoi(move.substr(0, comma));
            ASSERT_EQ(shared[index], 0);
            shared[index] = stoneOf(side);
            // Ply 224 sets the 225th and last stone. Stopping here keeps the loop from asking for
            // a move on a full board, which is answered with an error.
            if (GomokuAI::winLine(shared, index, side) || ply == 224)
                break;
            side = other(side);
            // The side is switched first, so the move just made goes to the opponent, whose reply
            // is the next move: after a opens, b gets the first TURN.
            move = answer(side == Side::First ? a : b, "TURN " + move);
        }
    }
}

// The executable itself, fed a script on standard input.
TEST(PbrainExecutable, SpeaksThroughAPipe)
{
    const char* bin = std::getenv("PBRAIN_BIN");
    ASSERT_NE(bin, nullptr) << "PBRAIN_BIN is not set";
    char script[] = "/tmp/pbrain-script-XXXXXX";
    const int fd = mkstemp(script);
    ASSERT_GE(fd, 0);
    close(fd);
    {
        // The block ends the stream's life, so the whole script is on disk before the shell opens
        // it.
        std::ofstream out(script);
        out << "ABOUT\nSTART 20\nSTART 15\nINFO level 3\nBOARD\n3,7,2\n4,7,2\n5,7,2\n6,7,2\nDONE\n"
               "TURN nonsense\nBEGIN\nEND\nABOUT\n";
    }
    const std::string command = std::string("'") + bin + "' < '" + script + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    // Waits for the program to exit, which is why the script is removed only afterwards.
    const int status = pclose(pipe);
    std::remove(script);
    EXPECT_EQ(status, 0);
    // INFO, BOARD and the stone lines are silent, so six replies remain. The refused START 20 does
    // not prevent START 15, and the second ABOUT gets no reply because END came before it.
    EXPECT_EQ(output,
        "name=\"pbrain-xingwan\", version=\"1.0\", author=\"Xingwan\", country=\"CN\"\n"
        "ERROR only 15x15 boards are supported\n"
        "OK\n"
        "2,7\n"
        "ERROR TURN needs x,y with both within 0-14\n"
        "7,7\n"); // BEGIN on the same position blocks the four's other end
}

} // namespace
