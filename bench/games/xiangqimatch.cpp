// Xiangqi matches of xingwan-xiangqi (level 4 unless told) against a referee engine: Fairymax's
// maxqi (xboard protocol), Fairy-Stockfish (UCI, variant xiangqi) or xingwan-xiangqi itself at
// another level. Colours alternate, each opening of a short list is played once from each side,
// our rules judge every move, and the results table goes to standard output.
//   xiangqi-match --engine PATH --opponent maxqi|fsf|level1..3 [--games N] [--seed N]
//                 [--movetime MS] [--opponent-depth D] [--max-plies N]
#include "engineprocess.h"
#include "matchstats.h"

#include <games/xiangqifen.h>
#include <games/xiangqigame.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

using namespace Xiangqi;
using namespace std::chrono;

namespace {

// Common first moves, Red's then Black's.
const char* const kOpenings[][2] = { { "h2e2", "h9g7" }, { "h2e2", "h7e7" }, { "c3c4", "g6g5" },
    { "b0c2", "h9g7" }, { "c0e2", "h9g7" }, { "g3g4", "c6c5" }, { "b2d2", "h9g7" },
    { "h0g2", "b9c7" }, { "h2f2", "b9c7" }, { "b2e2", "b9c7" } };

// One seat in a match. playGame hands over the whole move list each turn, and the implementation
// decides how much of it the engine still has to be told.
class Player {
public:
    // main deletes the opponent through a Player pointer; the virtual destructor is what lets its
    // EngineProcess member end the child.
    virtual ~Player() = default;
    virtual void newGame() = 0;
    // The player's move after `moves` from the start, or nothing (no answer in time).
    virtual std::optional<std::string> move(const std::vector<std::string>& moves) = 0;
    // Stays 0 for a player that reports no speed, and playGame then leaves the move out of the
    // average.
    double lastNodesPerSecond = 0;
};

// A UCI engine. Fairy-Stockfish counts ranks from 1, ours from 0.
class UciPlayer : public Player {
public:
    UciPlayer(const std::vector<std::string>& argv, std::vector<std::string> options, int rankShift,
        std::string goLine, milliseconds wait)
        : m_engine(argv)
        , m_rankShift(rankShift)
        , m_go(std::move(goLine))
        , m_wait(wait)
    {
        // Options go out after "uciok", and the "readyok" that follows shows that the engine has
        // worked through them before the first game.
        m_engine.send("uci");
        m_engine.readUntil("uciok", seconds(10));
        for (const std::string& o : options)
            m_engine.send(o);
        m_engine.send("isready");
        m_engine.readUntil("readyok", seconds(10));
    }
    void newGame() override
    {
        // "ucinewgame" has no answer of its own, so the isready exchange marks when the engine is
        // done with it.
        m_engine.send("ucinewgame");
        m_engine.send("isready");
        m_engine.readUntil("readyok", seconds(10));
    }
    // The engine is given the full game from the start position every turn, so nothing about
    // earlier turns is kept here. Ranks are shifted on the way out and shifted back in the answer.
    std::optional<std::string> move(const std::vector<std::string>& moves) override
    {
        std::string line = "position startpos";
        if (!moves.empty())
            line += " moves";
        for (const std::string& m : moves)
            line += ' ' + shift(m, m_rankShift);
        m_engine.send(line);
        m_engine.send(m_go);
        std::vector<std::string> seen;
        const auto best = m_engine.readUntil("bestmove ", m_wait, &seen);
        lastNodesPerSecond = 0;
        for (const std::string& s : seen) {
            // Each matching info line overwrites the one before, so the last speed reported ahead
            // of "bestmove" counts. The 5 skips " nps ".
            const auto at = s.find(" nps ");
            if (s.rfind("info ", 0) == 0 && at != std::string::npos)
                lastNodesPerSecond = std::atof(s.c_str() + at + 5);
        }
        if (!best)
            return std::nullopt;
        // The move starts after the 9 characters of "bestmove " and ends at the next space, which
        // cuts off a ponder move. With no further space the length is huge and substr stops at the
        // end of the line.
        return shift(best->substr(9, best->find(' ', 9) - 9), -m_rankShift);
    }

private:
    // Adds `by` to both ranks of a move: "h9g7" with 1 becomes "h10g8", and -1 turns it back.
    static std::string shift(const std::string& move, int by)
    {
        // Files are letters; ranks are the numbers after each.
        std::string out;
        for (std::size_t i = 0; i < move.size();) {
            out += move[i++];
            std::size_t j = i;
            // Takes the whole run of digits, since a rank counted from 1 can be 10.
            while (j < move.size() && std::isdigit(static_cast<unsigned char>(move[j])))
                ++j;
            out += std::to_string(std::atoi(move.substr(i, j - i).c_str()) + by);
            i = j;
        }
        return out;
    }

    EngineProcess m_engine;
    int m_rankShift;
    std::string m_go;
    milliseconds m_wait;
};

// Fairymax's maxqi: xboard protocol, moves as ours. Each turn the moves so far are set up in
// force mode and "go" asks for the side to move.
class XboardPlayer : public Player {
public:
    XboardPlayer(const std::string& path, int seconds, milliseconds wait)
        : m_engine({ path })
        , m_seconds(seconds)
        , m_wait(wait)
    {
        m_engine.send("xboard");
        m_engine.send("protover 2");
        m_engine.readUntil("feature variants", std::chrono::seconds(10));
    }
    void newGame() override
    {
        m_engine.send("new");
        m_engine.send("variant xiangqi");
        m_engine.send("st " + std::to_string(m_seconds));
        m_engine.send("easy");
        // m_told counts the moves already on the engine's board, which "new" has just reset.
        m_told = 0;
    }
    std::optional<std::string> move(const std::vector<std::string>& moves) override
    {
        // In force mode the engine only records moves; without it, it could start answering while
        // they are being entered.
        m_engine.send("force");
        // Only the moves it has not seen are sent. After a two-move opening both go out and its
        // own reply makes m_told 3; next turn the list holds 4 moves and only moves[3] is sent.
        for (; m_told < moves.size(); ++m_told)
            m_engine.send(moves[m_told]);
        m_engine.send("go");
        const auto line = m_engine.readUntil("move ", m_wait);
        if (!line)
            return std::nullopt;
        ++m_told; // the engine has played it on its own board
        return line->substr(5);
    }

private:
    EngineProcess m_engine;
    int m_seconds;
    milliseconds m_wait;
    std::size_t m_told = 0;
};

// The game's end by our rules: 1 Red wins, 2 Black wins, 0 draw; nothing while it goes on.
std::optional<int> judge(const XiangqiGame& game, const std::map<std::string, int>& seen,
    const std::vector<std::string>& keys, const std::vector<bool>& checks, int maxPlies)
{
    // A win on the board is settled before repetition or the ply limit is looked at.
    if (game.over())
        return wire(*game.winner());
    const std::string& now = keys.back();
    // The keys are built from the cells and the side to move, so this is the third time the same
    // position arises with the same side to play.
    if (seen.at(now) >= 3) {
        // Perpetual check loses: a side that checked with every move of the cycle, against
        // one that did not.
        int start = static_cast<int>(keys.size()) - 2;
        // Walks back to the previous occurrence; the count of three guarantees that there is one.
        while (keys[start] != now)
            --start;
        bool lastMoverChecked = true, otherChecked = true;
        const int n = static_cast<int>(keys.size()) - 1;
        // checks[k] says whether the move leading to position k gave check. With start 4 and n 8,
        // positions 8 and 6 come from the last mover and 7 and 5 from the other side; one quiet
        // move clears that side's flag.
        for (int k = n; k > start; --k)
            ((n - k) % 2 == 0 ? lastMoverChecked : otherChecked) &= checks[k];
        const int lastMover = wire(other(game.turn()));
        // The last mover loses, and 3 minus its number names the other side: 3 - 1 = 2, Black.
        if (lastMoverChecked && !otherChecked)
            return 3 - lastMover;
        if (otherChecked && !lastMoverChecked)
            return lastMover;
        // Both sides checked throughout, or neither did: a draw.
        return 0;
    }
    const auto& c = game.cells();
    // Generals, advisors and elephants cannot cross the river, so once neither side has any other
    // piece the game is drawn.
    const bool attackers = std::any_of(c.begin(), c.end(), [](Cell code) {
        const int t = code == 0 ? 0 : typeOf(code);
        return t == Chariot || t == Horse || t == Cannon || t == Soldier;
    });
    if (!attackers || static_cast<int>(game.history().size()) >= maxPlies)
        return 0;
    return std::nullopt;
}

// One game; `oursRed` says which side our engine plays. Returns our points (1, 0.5 or 0).
double playGame(Player& ours, Player& theirs, bool oursRed, int opening, int maxPlies,
    MatchStats& stats, std::string& record)
{
    ours.newGame();
    theirs.newGame();
    XiangqiGame game;
    std::vector<std::string> moves;
    std::map<std::string, int> seen;
    // keys and checks grow together: entry k belongs to the position after ply k, and entry 0 is
    // the start, reached by no move.
    std::vector<std::string> keys { toFen({ game.cells(), game.turn() }) };
    std::vector<bool> checks { false };
    seen[keys.back()] = 1;
    // Opening moves and engine answers both pass through here, so moves, keys, checks and seen
    // stay in step. A move that cannot be parsed or is refused returns false before any of them
    // changes.
    const auto apply = [&](const std::string& text) {
        const auto move = parseMove(text);
        if (!move || !game.play(*move))
            return false;
        moves.push_back(text);
        keys.push_back(toFen({ game.cells(), game.turn() }));
        // The turn has already passed on, so this asks whether the move just played gave check.
        checks.push_back(game.inCheck(game.turn()));
        ++seen[keys.back()];
        return true;
    };
    // Opening numbers past the end of the list wrap round to its beginning.
    for (const char* m : kOpenings[opening % std::size(kOpenings)])
        apply(m);
    while (true) {
        // Judged before each request, so no engine is asked to move in a finished game.
        if (const auto end = judge(game, seen, keys, checks, maxPlies)) {
            // Equal truth values mean that our side won: with end 2 and our engine Black, both are
            // false and the result is "win".
            record = *end == 0 ? "draw" : (*end == 1) == oursRed ? "win" : "loss";
            record += " after " + std::to_string(moves.size()) + " plies:";
            for (const std::string& m : moves)
                record += ' ' + m;
            return *end == 0 ? 0.5 : (*end == 1) == oursRed ? 1.0 : 0.0;
        }
        const bool oursToMove = (game.turn() == kRed) == oursRed;
        Player& player = oursToMove ? ours : theirs;
        const auto started = steady_clock::now();
        const auto answer = player.move(moves);
        // The time covers the whole exchange over the pipes and is counted even when no move came
        // back.
        if (oursToMove) {
            stats.thinkSeconds += duration<double>(steady_clock::now() - started).count();
            ++stats.moves;
            if (ours.lastNodesPerSecond > 0) {
                stats.nodesPerSecond += ours.lastNodesPerSecond;
                ++stats.nodeReports;
            }
        }
        // No answer in time, unreadable text and an illegal move all lose the game for the side
        // that was to move.
        if (!answer || !apply(*answer)) {
            record = std::string(oursToMove ? "loss" : "win") + " (bad or missing move "
                + answer.value_or("none") + " at ply " + std::to_string(moves.size()) + ")";
            return oursToMove ? 0.0 : 1.0;
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    const std::string engine = commandOption(argc, argv, "--engine", "");
    const std::string opponent = commandOption(argc, argv, "--opponent", "maxqi");
    const int games = std::atoi(commandOption(argc, argv, "--games", "10"));
    const std::string seed = commandOption(argc, argv, "--seed", "1");
    const int movetime = std::atoi(commandOption(argc, argv, "--movetime", "1000"));
    const int depth = std::atoi(commandOption(argc, argv, "--opponent-depth", "0"));
    const int maxPlies = std::atoi(commandOption(argc, argv, "--max-plies", "300"));
    const int level = std::atoi(commandOption(argc, argv, "--level", "4"));
    // atoi gives 0 for text that is not a number, so such a value for --games or --movetime ends
    // here too.
    if (engine.empty() || games < 1 || movetime < 1) {
        std::fprintf(stderr,
            "usage: xiangqi-match --engine PATH --opponent maxqi|fsf|level1..3 "
            "[--games N] [--seed N] [--movetime MS] [--opponent-depth D] "
            "[--max-plies N] [--level N]\n");
        return 2;
    }
    // Ten times the move time plus 5 s, so 15 s at the default 1000 ms, before an engine counts as
    // not answering.
    const milliseconds wait(10 * movetime + 5000);
    const std::string go = "go movetime " + std::to_string(movetime);
    MatchStats stats;
    std::string limit = std::to_string(movetime) + " ms";
    for (int g = 0; g < games; ++g) {
        // A new process for every game, each with its own seed: seed 1 gives 1000, 1001, 1002 and
        // so on.
        UciPlayer ours({ engine, "--seed", std::to_string(std::stoull(seed) * 1000 + g) },
            { "setoption name Level value " + std::to_string(level) }, 0, go, wait);
        std::unique_ptr<Player> theirs;
        if (opponent == "maxqi") {
            // This player takes whole seconds, at least one: 1500 ms becomes 1 s, and so does 500
            // ms.
            theirs = std::make_unique<XboardPlayer>(
                "/usr/games/maxqi", std::max(1, movetime / 1000), wait);
        } else if (opponent == "fsf") {
            // A depth replaces the opponent's time limit while ours stays on movetime; the limit
            // column of the table then shows both.
            const std::string theirGo = depth > 0 ? "go depth " + std::to_string(depth) : go;
            if (depth > 0)
                limit = std::to_string(movetime) + " ms vs depth " + std::to_string(depth);
            theirs = std::make_unique<UciPlayer>(
                std::vector<std::string> { "/usr/games/fairy-stockfish" },
                std::vector<std::string> {
                    "setoption name UCI_Variant value xiangqi", "setoption name Threads value 1" },
                1, theirGo, wait);
        } else if (opponent.rfind("level", 0) == 0) {
            // The same program as ours, so no rank shift is needed; "level2" sends "2" as its
            // Level.
            theirs = std::make_unique<UciPlayer>(
                std::vector<std::string> { engine, "--seed", std::to_string(7000 + g) },
                std::vector<std::string> { "setoption name Level value " + opponent.substr(5) }, 0,
                go, wait);
        } else {
            std::fprintf(stderr, "xiangqi-match: unknown opponent %s\n", opponent.c_str());
            return 2;
        }
        // Colours alternate while g / 2 holds the opening for two games: games 0 and 1 share
        // opening 0 with sides swapped.
        const bool oursRed = g % 2 == 0;
        std::string record;
        // playGame adds thinking time and speed to stats itself; the points are added by the call
        // below.
        const double points = playGame(ours, *theirs, oursRed, g / 2, maxPlies, stats, record);
        stats.add(points);
        // Progress goes to stderr, which leaves stdout with the results table alone.
        std::fprintf(stderr, "game %d (%s, opening %d): %s\n", g + 1, oursRed ? "red" : "black",
            g / 2 % static_cast<int>(std::size(kOpenings)), record.c_str());
        std::fflush(stdout);
    }
    MatchStats::printHeader("Nodes/s");
    stats.printRow(opponent, limit, "");
    return 0;
}
