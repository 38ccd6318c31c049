/*
 * Answers a line-based UCI protocol for Xiangqi. handle() splits a line into words, looks the
 * first up in table() and runs that command on the caller's thread; go passes a copy of the game
 * to a worker, which reports through say(). Commands marked as waiting call finish() first, so
 * they never change the game, level or random source under a running search. The others (isready,
 * stop, quit) are answered while it runs.
 */
#include "xiangqiengine.h"

#include <games/xiangqiai.h>
#include <games/xiangqiperft.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <thread>

using namespace Xiangqi;

namespace {

// The words are views into `line` and hold only as long as its text does. Runs of white space
// count as one gap, so "go  depth 5" gives three words and a blank line none.
std::vector<std::string_view> words(std::string_view line)
{
    std::vector<std::string_view> out;
    // isspace() is undefined for negative values other than EOF, hence the cast for bytes above
    // 127.
    const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && space(line[at]))
            ++at;
        const std::size_t start = at;
        while (at < line.size() && !space(line[at]))
            ++at;
        if (at > start)
            out.push_back(line.substr(start, at - start));
    }
    return out;
}

// Ignores case. The four-iterator std::equal also compares lengths, so a prefix does not match.
bool sameWord(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x))
            == std::tolower(static_cast<unsigned char>(y));
    });
}

// The whole word must be the number: "12a", "+5" and a value too large for Number all give
// nothing.
template <class Number> std::optional<Number> number(std::string_view word)
{
    Number value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (word.empty() || ec != std::errc() || end != word.data() + word.size())
        return std::nullopt;
    return value;
}

std::string info(std::string text) { return "info string " + std::move(text); }

// Hostile input is echoed back shortened, so one line stays one readable line.
std::string quoted(std::string_view text)
{
    constexpr std::size_t kLimit = 40;
    std::string out(text.substr(0, kLimit));
    // Control characters, tabs and line breaks among them, become '?'; bytes above 127 pass
    // unchanged.
    for (char& c : out) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    }
    return out + (text.size() > kLimit ? "..." : "");
}

} // namespace

XiangqiEngine::XiangqiEngine(Random& rng, Output output, int level)
    : m_rng(rng)
    , m_output(std::move(output))
    , m_level(level)
{
}

// The worker's job uses this object's members, so it has to end before they are destroyed.
XiangqiEngine::~XiangqiEngine() { m_worker.stop(); }

// The flag in each row tells handle() to let a running search end before the command runs. It must
// stay false for stop and quit: waiting there for a search without an end of its own would take
// away their purpose.
const std::vector<XiangqiEngine::Command>& XiangqiEngine::table()
{
    static const std::vector<Command> rows = {
        { "uci", &XiangqiEngine::uci, true },
        { "isready", &XiangqiEngine::isReady, false },
        { "ucinewgame", &XiangqiEngine::newGame, true },
        { "position", &XiangqiEngine::position, true },
        { "go", &XiangqiEngine::go, true },
        { "stop", &XiangqiEngine::stop, false },
        { "setoption", &XiangqiEngine::setOption, true },
        { "d", &XiangqiEngine::display, true },
        { "quit", &XiangqiEngine::quit, false },
    };
    return rows;
}

// The game supplies the board and the turn; the two move counters are kept by this class, because
// position() can start from a FEN with counters of its own.
std::string XiangqiEngine::fen() const
{
    return toFen({ m_game.cells(), m_game.turn(), m_halfmoves, m_fullmove });
}

// Called from both the command thread and the worker; the lock keeps two lines from being written
// at once.
void XiangqiEngine::say(const std::string& line)
{
    const std::lock_guard lock(m_outputLock);
    m_output(line);
}

void XiangqiEngine::handle(std::string_view line)
{
    const Words w = words(line);
    if (w.empty())
        return;
    const auto& rows = table();
    const auto row
        = std::find_if(rows.begin(), rows.end(), [&](const Command& c) { return c.name == w[0]; });
    // Command names are matched with their case, so "UCI" is unknown. An unknown command leaves a
    // running search alone.
    if (row == rows.end())
        return say(info("unknown command: " + quoted(w[0])));
    if (row->waitsForSearch)
        finish();
    (this->*row->run)(w);
}

void XiangqiEngine::refuseLongLine(std::size_t limit)
{
    say(info("error: line longer than " + std::to_string(limit) + " characters, ignored"));
}

// A search with limits is left to finish and print its move. An endless one would never return by
// itself, so it is stopped first; the wait() after that finds no worker and returns at once.
void XiangqiEngine::finish()
{
    if (m_endless)
        m_worker.stop();
    m_worker.wait();
    m_endless = false;
}

void XiangqiEngine::uci(const Words&)
{
    say("id name xingwan-xiangqi");
    say("id author Xingwan");
    // The range here must match the check in setOption().
    say("option name Level type spin default " + std::to_string(kDefaultLevel) + " min 1 max 4");
    say("uciok");
}

void XiangqiEngine::isReady(const Words&) { say("readyok"); }

// The level and an already built searcher are kept.
void XiangqiEngine::newGame(const Words&)
{
    m_game = XiangqiGame();
    m_halfmoves = 0;
    m_fullmove = 1;
}

// Returns only after the worker has ended, so the bestmove line of a stopped search is out before
// the next command is handled.
void XiangqiEngine::stop(const Words&)
{
    m_worker.stop();
    m_endless = false;
}

void XiangqiEngine::quit(const Words&)
{
    stop({});
    m_finished = true;
}

void XiangqiEngine::position(const Words& w)
{
    // position startpos [moves ...] | position fen <up to six fields> [moves ...]
    std::size_t at = 1;
    std::string fenText;
    if (w.size() > 1 && w[1] == "startpos") {
        fenText = kStartFen;
        at = 2;
    } else if (w.size() > 1 && w[1] == "fen") {
        // Collects the fields up to "moves" or the end of the line, which leaves `at` on the same
        // spot as the startpos branch does.
        for (at = 2; at < w.size() && w[at] != "moves"; ++at)
            fenText += std::string(w[at]) + ' ';
    } else {
        return say(info("error: position needs startpos or fen"));
    }
    std::string why;
    const auto start = parseFen(fenText, &why);
    if (!start)
        return say(info("error: invalid FEN (" + why + "), position unchanged"));
    // Only startpos can fail here, since the fen loop stops nowhere but at "moves" or the end.
    if (at < w.size() && w[at] != "moves")
        return say(info("error: expected moves after startpos, position unchanged"));

    // Everything is played on a copy: an illegal move leaves the last good position.
    XiangqiGame game = XiangqiGame::fromPosition(start->cells, start->turn);
    int halfmoves = start->halfmoves, fullmove = start->fullmove;
    // The first step skips the word "moves"; without it `at` is already past the end and nothing
    // is played.
    for (++at; at < w.size(); ++at) {
        const auto move = parseMove(w[at]);
        // Has to be read before play() puts the moving piece on that point.
        const bool capture = move && game.at(move->to) != 0;
        if (!move || !game.play(*move))
            return say(info("error: illegal move " + quoted(w[at]) + ", position unchanged"));
        halfmoves = capture ? 0 : halfmoves + 1;
        // The mover is looked up on the board before the move, where it still stands on its
        // starting point. The full-move number rises after Black's move only: from 1, a red and a
        // black move give 2.
        fullmove += sideOf(game.history().back().before[move->from]) == kBlack ? 1 : 0;
    }
    m_game = std::move(game);
    m_halfmoves = halfmoves;
    m_fullmove = fullmove;
}

// Reads all parameters before starting anything, so a faulty line gets an error and no search.
// With none given, a node limit is set.
void XiangqiEngine::go(const Words& w)
{
    if (w.size() > 1 && w[1] == "perft")
        return perft(w);
    // go [movetime MS] [depth N] [nodes N] [infinite] [wtime MS btime MS winc MS binc MS
    // movestogo N]; the levels below 4 look one move ahead and need none of them.
    Xiangqi::SearchLimits limits;
    bool limited = false, endless = false;
    // Index 0 is Red's (wtime, winc) and 1 Black's (btime, binc); -1 marks a clock that was not
    // given, as 0 is a valid time.
    std::int64_t clock[2] = { -1, -1 }, increment[2] = { 0, 0 }, movesToGo = 0;
    for (std::size_t k = 1; k < w.size(); ++k) {
        if (w[k] == "infinite") {
            endless = true;
            continue;
        }
        const auto value = k + 1 < w.size() ? number<std::int64_t>(w[k + 1]) : std::nullopt;
        if (!value || *value < 0)
            return say(info("error: go " + quoted(w[k]) + " needs a number"));
        // Capped so that the casts to int below cannot overflow. The node limit is 64 bits wide
        // and uses the uncapped value.
        const std::int64_t v = std::min<std::int64_t>(*value, INT32_MAX);
        if (w[k] == "movetime")
            limits.milliseconds = static_cast<int>(std::max<std::int64_t>(v, 1));
        else if (w[k] == "depth")
            limits.depth = static_cast<int>(std::clamp<std::int64_t>(v, 1, 64));
        else if (w[k] == "nodes")
            limits.nodes = static_cast<std::uint64_t>(std::max<std::int64_t>(*value, 1));
        else if (w[k] == "wtime" || w[k] == "btime")
            clock[w[k][0] == 'b'] = v;
        else if (w[k] == "winc" || w[k] == "binc")
            increment[w[k][0] == 'b'] = v;
        else if (w[k] == "movestogo")
            movesToGo = v;
        else
            return say(info("error: unknown go parameter " + quoted(w[k])));
        limited = true;
        // Steps over the number just read; the loop's own step then moves to the next name.
        ++k;
    }
    const int mover = m_game.turn() == kBlack ? 1 : 0;
    // An explicit movetime wins over the clock. It is raised to at least 1 when read, so 0 here
    // means it was not given.
    if (clock[mover] >= 0 && limits.milliseconds == 0) {
        // A share of the clock, keeping a reserve against the lag of the pipes.
        const std::int64_t left = std::max<std::int64_t>(clock[mover] - 50, 1);
        // With 60000 ms left, no movestogo and an increment of 1000, left is 59950 and the share
        // 1998 + 1000 = 2998 ms. With movestogo 1 the time is divided by 2, so one move does not
        // use it all.
        const std::int64_t share = left / (movesToGo > 0 ? movesToGo + 1 : 30) + increment[mover];
        // An increment larger than the time left could ask for more than there is, so the share is
        // held to about half of it.
        limits.milliseconds = static_cast<int>(std::clamp<std::int64_t>(share, 1, left / 2 + 1));
    }
    if (!limited && !endless)
        limits.nodes = kDefaultNodes;
    m_endless = endless;
    search(limits);
}

// Copies the game, level and limits for the worker, then returns while the search runs. The caller
// must have let the previous search finish and set m_endless, which the job copies.
void XiangqiEngine::search(const Xiangqi::SearchLimits& given)
{
    const XiangqiGame game = m_game;
    const int level = m_level;
    // Built for the first level 4 search and kept for the later ones.
    if (level >= 4 && !m_searcher)
        m_searcher = std::make_unique<Searcher>();
    Xiangqi::SearchLimits limits = given;
    // The lowest bit is set so the seed is never 0. The draw happens before the worker starts,
    // because at lower levels the worker uses m_rng itself.
    limits.seed = m_rng.bits() | 1;
    m_worker.start(
        [this, game, level, limits, endless = m_endless](const std::atomic<bool>& stop) mutable {
            std::optional<Move> move;
            if (level < 4) {
                move = XiangqiAI::pick(game, level, m_rng);
            } else {
                // The flag belongs to this run of the worker, so it can only be set inside the
                // job.
                limits.stop = &stop;
                move = m_searcher
                           ->search(game, limits,
                               [this](const SearchReport& r) {
                                   // A report within the first millisecond counts as 1 ms to avoid
                                   // dividing by zero: 5000 nodes in 20 ms give 250000.
                                   const std::uint64_t nps = r.nodes * 1000
                                       / static_cast<std::uint64_t>(std::max(r.milliseconds, 1));
                                   std::string line = "info depth " + std::to_string(r.depth)
                                       + (r.mateIn != 0 ? " score mate " + std::to_string(r.mateIn)
                                                        : " score cp " + std::to_string(r.score))
                                       + " nodes " + std::to_string(r.nodes) + " nps "
                                       + std::to_string(nps) + " time "
                                       + std::to_string(r.milliseconds) + " pv";
                                   for (const Move m : r.pv)
                                       line += ' ' + moveName(m);
                                   say(line);
                               })
                           .best;
            }
            // An endless search holds its answer until "stop".
            while (endless && !stop.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            // Reached after a stop too, so a search that is called off still answers.
            say(move ? "bestmove " + moveName(*move) : "bestmove (none)");
        });
}

// Counts on the worker, so "stop" can break it off, and prints one line per first move and then
// the total.
void XiangqiEngine::perft(const Words& w)
{
    // go perft DEPTH [nodes BUDGET]
    const auto depth = w.size() == 3 || w.size() == 5 ? number<int>(w[2]) : std::nullopt;
    // Three words take the default budget and five need "nodes" before the number; any other count
    // leaves the values empty and is refused below.
    const auto budget = w.size() == 5 && w[3] == "nodes" ? number<std::uint64_t>(w[4])
        : w.size() == 3                                  ? std::optional(kPerftNodeBudget)
                                                         : std::nullopt;
    if (!depth || *depth < 1 || *depth > kMaxPerftDepth || !budget)
        return say(info("error: go perft needs a depth from 1 to " + std::to_string(kMaxPerftDepth)
            + " (and may add nodes N)"));
    const XiangqiGame game = m_game;
    m_worker.start([this, game, depth = *depth, budget = *budget](const std::atomic<bool>& stop) {
        // One limit covers all first moves together, so the budget is for the whole count and not
        // for each move.
        PerftLimit limit { budget, &stop };
        std::uint64_t total = 0;
        // A game already decided has no moves to count.
        if (!game.over()) {
            for (const DivideEntry& e : perftDivide(game.cells(), game.turn(), depth, &limit)) {
                say(moveName(e.move) + ": " + std::to_string(e.nodes));
                total += e.nodes;
            }
        }
        if (limit.stopped)
            say(info("perft stopped after " + std::to_string(limit.counted)
                + " leaves; the count is incomplete"));
        say("Nodes searched: " + std::to_string(total));
    });
}

// Exactly five words are accepted. The option's name may be in any case, but "name" and "value"
// must be in lower case. A refused line leaves the level as it was.
void XiangqiEngine::setOption(const Words& w)
{
    // setoption name Level value N
    if (w.size() != 5 || w[1] != "name" || w[3] != "value")
        return say(info("error: expected setoption name <id> value <x>"));
    if (!sameWord(w[2], "Level"))
        return say(info("error: unknown option " + quoted(w[2])));
    const auto level = number<int>(w[4]);
    if (!level || *level < 1 || *level > 4)
        return say(info("error: Level is a number from 1 to 4"));
    m_level = *level;
}

void XiangqiEngine::display(const Words&)
{
    // Indexed by piece type, with '.' for an empty point; a horse shows as n and a chariot as r.
    static constexpr std::string_view kLetters = ".kabnrcp";
    say("   a b c d e f g h i");
    for (int row = 0; row < kRows; ++row) {
        // Row 0 is the top of the board, while ranks count up from 0 at the bottom.
        std::string line = std::to_string(kRows - 1 - row) + "  ";
        for (int column = 0; column < kColumns; ++column) {
            const int code = m_game.at(indexOf(column, row));
            const char letter = kLetters[code == 0 ? 0 : typeOf(code)];
            // Red's pieces are in capitals and Black's in small letters, as in the FEN line below
            // the board.
            line += sideOf(code) == kRed ? static_cast<char>(std::toupper(letter)) : letter;
            line += column + 1 < kColumns ? " " : "";
        }
        say(line);
    }
    say("Fen: " + fen());
}
