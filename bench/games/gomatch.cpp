// Go matches of xingwan-gtp (level 4 unless told) against GNU Go on 19 x 19, refereed as
// gogui-twogtp does: both engines over GTP, colours alternating, our engine at a fixed time per
// move (time_settings with a byo-yomi of one move), GoGame judging every move's legality, and a
// third GNU Go judging the final score (Chinese counting, komi 7.5). Results table on stdout.
//   go-match --engine PATH --opponent gnugo1..10|level1..3 [--games N] [--seed N]
//            [--seconds S] [--max-moves N] [--level N]
#include "engineprocess.h"
#include "matchstats.h"

#include <games/gogame.h>
#include <games/gtptext.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

using namespace std::chrono;

namespace {

constexpr const char* kGnuGo = "/usr/games/gnugo";
constexpr const char* kKomi = "7.5"; // Chinese counting, as the judge scores

// A GTP engine: commands and their answers ("= ..." or "? ..."), one at a time.
class GtpPlayer {
public:
    explicit GtpPlayer(const std::vector<std::string>& argv)
        : m_engine(argv)
    {
    }
    // The answer's text, or nothing for an error or no answer within `wait`.
    std::optional<std::string> ask(const std::string& command, milliseconds wait = seconds(30))
    {
        m_engine.send(command);
        while (true) {
            const auto line = m_engine.read(wait);
            if (!line)
                return std::nullopt;
            if (line->empty())
                continue;
            if ((*line)[0] == '?')
                return std::nullopt;
            if ((*line)[0] != '=')
                continue;
            std::string text = line->size() > 2 ? line->substr(2) : std::string();
            // Answers end with a blank line; the ones asked for here fit on one.
            while (true) {
                const auto more = m_engine.read(wait);
                if (!more || more->empty())
                    break;
            }
            return text;
        }
    }

private:
    EngineProcess m_engine;
};

// One game; returns our points and writes what happened to `record`.
double playGame(GtpPlayer& ours, GtpPlayer& theirs, bool oursBlack, int secondsPerMove,
    int maxMoves, MatchStats& stats, std::string& record)
{
    GtpPlayer judge({ kGnuGo, "--mode", "gtp", "--chinese-rules", "--level", "1" });
    for (GtpPlayer* p : { &ours, &theirs, &judge }) {
        p->ask("boardsize 19");
        p->ask("clear_board");
        p->ask(std::string("komi ") + kKomi);
    }
    ours.ask("time_settings 0 " + std::to_string(secondsPerMove) + " 1");
    GoGame game;
    int passes = 0;
    const milliseconds wait(secondsPerMove * 10000 + 60000);
    for (int move = 0; move < maxMoves && passes < 2; ++move) {
        const Side side = move % 2 == 0 ? Side::First : Side::Second;
        const bool oursToMove = (side == Side::First) == oursBlack;
        const std::string colour = side == Side::First ? "b" : "w";
        GtpPlayer& player = oursToMove ? ours : theirs;
        GtpPlayer& other = oursToMove ? theirs : ours;
        const auto started = steady_clock::now();
        const auto answer = player.ask("genmove " + colour, wait);
        if (oursToMove) {
            stats.thinkSeconds += duration<double>(steady_clock::now() - started).count();
            ++stats.moves;
            // "playouts N milliseconds M winrate W" from our engine's own report.
            const std::string info = ours.ask("xingwan-search_stats").value_or("");
            unsigned long long playouts = 0;
            int ms = 0;
            if (std::sscanf(info.c_str(), "playouts %llu milliseconds %d", &playouts, &ms) == 2
                && ms > 0) {
                stats.nodesPerSecond += playouts * 1000.0 / ms;
                ++stats.nodeReports;
            }
        }
        std::string text = answer.value_or("");
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (text == "resign") {
            record = std::string(oursToMove ? "loss" : "win") + " by resignation at move "
                + std::to_string(move);
            return oursToMove ? 0.0 : 1.0;
        }
        const auto point = Gtp::parseVertex(text);
        if (!point || !game.play(side, *point)) {
            record = std::string(oursToMove ? "loss" : "win") + " (bad move '" + text + "' at move "
                + std::to_string(move) + ")";
            return oursToMove ? 0.0 : 1.0;
        }
        passes = point->isPass() ? passes + 1 : 0;
        other.ask("play " + colour + " " + text);
        judge.ask("play " + colour + " " + text);
    }
    const std::string score = judge.ask("final_score", seconds(120)).value_or("?");
    const bool blackWon = score.rfind("B+", 0) == 0, whiteWon = score.rfind("W+", 0) == 0;
    record = score + " after " + std::to_string(game.history().size()) + " stones";
    if (!blackWon && !whiteWon)
        return 0.5;
    return blackWon == oursBlack ? 1.0 : 0.0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string engine = commandOption(argc, argv, "--engine", "");
    const std::string opponent = commandOption(argc, argv, "--opponent", "gnugo1");
    const int games = std::atoi(commandOption(argc, argv, "--games", "4"));
    const std::uint64_t seed = std::strtoull(commandOption(argc, argv, "--seed", "1"), nullptr, 10);
    const int secondsPerMove = std::atoi(commandOption(argc, argv, "--seconds", "2"));
    const int maxMoves = std::atoi(commandOption(argc, argv, "--max-moves", "600"));
    const std::string level = commandOption(argc, argv, "--level", "4");
    if (engine.empty() || games < 1 || secondsPerMove < 1) {
        std::fprintf(stderr,
            "usage: go-match --engine PATH --opponent gnugo1..10|level1..3 "
            "[--games N] [--seed N] [--seconds S] [--max-moves N] [--level N]\n");
        return 2;
    }
    MatchStats stats;
    for (int g = 0; g < games; ++g) {
        GtpPlayer ours({ engine, "--seed", std::to_string(seed * 1000 + g), "--level", level });
        std::vector<std::string> theirArgs;
        if (opponent.rfind("gnugo", 0) == 0)
            theirArgs
                = { kGnuGo, "--mode", "gtp", "--chinese-rules", "--level", opponent.substr(5) };
        else if (opponent.rfind("level", 0) == 0)
            theirArgs
                = { engine, "--seed", std::to_string(7000 + g), "--level", opponent.substr(5) };
        else {
            std::fprintf(stderr, "go-match: unknown opponent %s\n", opponent.c_str());
            return 2;
        }
        GtpPlayer theirs(theirArgs);
        const bool oursBlack = g % 2 == 0;
        std::string record;
        stats.add(playGame(ours, theirs, oursBlack, secondsPerMove, maxMoves, stats, record));
        std::fprintf(
            stderr, "game %d (%s): %s\n", g + 1, oursBlack ? "black" : "white", record.c_str());
    }
    MatchStats::printHeader("Playouts/s");
    stats.printRow(opponent, std::to_string(secondsPerMove) + " s/move", "");
    return 0;
}
