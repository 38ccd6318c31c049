/*
 * Answers Go Text Protocol commands one line at a time. handle() splits a line into words, finds
 * the first in table() and runs the member function listed there, whose Reply it turns into the
 * protocol's text. Handlers check their arguments before they touch any state, so a refused
 * command changes nothing. Moves from play, genmove and undo go through apply(), which keeps the
 * game and the list of moves in step. Komi and clock settings are only stored, and think() reads
 * them when the computer next has to move.
 */
#include "gtpengine.h"

#include <games/goai.h>
#include <games/gtptext.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace Gtp;

namespace {

// Numbers of the clock commands: non-negative and finite.
std::optional<double> seconds(std::string_view text)
{
    // strtod reads up to a terminating NUL, which a string_view doesn't promise, hence the copy.
    const std::string copy(text);
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    // The parse must end at the end of the text, so "5x" is refused. Empty text would pass that
    // test, so it is checked by itself, and strtod reads "inf" and "nan" as numbers, which
    // isfinite turns away.
    if (copy.empty() || end != copy.c_str() + copy.size() || !std::isfinite(value) || value < 0)
        return std::nullopt;
    return value;
}

} // namespace

// Only a reference to the generator is kept, so it must outlive the engine.
GtpEngine::GtpEngine(Random& rng, int level)
    : m_rng(rng)
    , m_level(level)
{
}

// Built once, on the first call. handle, known_command and list_commands all read these rows, so a
// new command needs just a row and its handler; the order here is the order listed.
const std::vector<GtpEngine::Command>& GtpEngine::table()
{
    static const std::vector<Command> rows = {
        { "protocol_version", &GtpEngine::protocolVersion },
        { "name", &GtpEngine::name },
        { "version", &GtpEngine::version },
        { "known_command", &GtpEngine::knownCommand },
        { "list_commands", &GtpEngine::listCommands },
        { "boardsize", &GtpEngine::boardsize },
        { "clear_board", &GtpEngine::clearBoard },
        { "komi", &GtpEngine::setKomi },
        { "play", &GtpEngine::play },
        { "genmove", &GtpEngine::genmove },
        { "undo", &GtpEngine::undo },
        { "showboard", &GtpEngine::showboard },
        { "final_score", &GtpEngine::finalScore },
        { "is_legal", &GtpEngine::isLegal },
        { "captures", &GtpEngine::captures },
        { "list_stones", &GtpEngine::listStones },
        { "time_settings", &GtpEngine::timeSettings },
        { "time_left", &GtpEngine::timeLeft },
        { "xingwan-search_stats", &GtpEngine::searchStats },
        { "quit", &GtpEngine::quit },
    };
    return rows;
}

std::vector<std::string_view> GtpEngine::commands()
{
    std::vector<std::string_view> names;
    for (const Command& c : table())
        names.push_back(c.name);
    return names;
}

std::string GtpEngine::handle(std::string_view line)
{
    const std::string command = clean(line);
    // The words, and the arguments made from them, are views into `command`, which therefore has
    // to live until the handler has returned.
    std::vector<std::string_view> words = split(command);
    if (words.empty())
        return {};
    std::string id;
    // A leading number is the controller's id and is echoed: "12 play b d4" is answered "=12", and
    // "12" alone "?12 missing command".
    if (allDigits(words.front())) {
        id = std::string(words.front());
        words.erase(words.begin());
    }
    Reply reply { false, "missing command" };
    if (!words.empty()) {
        const auto& rows = table();
        const auto row = std::find_if(
            rows.begin(), rows.end(), [&](const Command& c) { return c.name == words.front(); });
        const Args args(words.begin() + 1, words.end());
        reply = row == rows.end() ? Reply { false, "unknown command" } : (this->*row->run)(args);
    }
    std::string out = (reply.ok ? "=" : "?") + id;
    if (!reply.text.empty())
        out += ' ' + reply.text;
    return out + "\n\n";
}

GtpEngine::Reply GtpEngine::protocolVersion(const Args&) { return { true, "2" }; }

GtpEngine::Reply GtpEngine::name(const Args&) { return { true, "xingwan-gtp" }; }

GtpEngine::Reply GtpEngine::version(const Args&) { return { true, "1.0" }; }

GtpEngine::Reply GtpEngine::knownCommand(const Args& args)
{
    if (args.size() != 1)
        return { false, "syntax error" };
    const auto& rows = table();
    const bool known = std::any_of(
        rows.begin(), rows.end(), [&](const Command& c) { return c.name == args[0]; });
    return { true, known ? "true" : "false" };
}

GtpEngine::Reply GtpEngine::listCommands(const Args&)
{
    std::string text;
    for (const Command& c : table())
        text += (text.empty() ? "" : "\n") + std::string(c.name);
    return { true, text };
}

GtpEngine::Reply GtpEngine::boardsize(const Args& args)
{
    if (args.size() != 1 || !allDigits(args[0]))
        return { false, "syntax error" };
    // Leading zeros are allowed, so "019" passes as 19. All zeros must be caught first, because
    // substr would throw when given npos.
    if (args[0].find_first_not_of('0') == std::string_view::npos
        || args[0].substr(args[0].find_first_not_of('0')) != "19")
        return { false, "unacceptable size" };
    // Even an unchanged size empties the board; komi and clock stay as they were.
    return clearBoard({});
}

GtpEngine::Reply GtpEngine::clearBoard(const Args&)
{
    // The game and the move list are emptied together, since undo rebuilds the one from the other.
    m_game.reset();
    m_moves.clear();
    return { true, {} };
}

GtpEngine::Reply GtpEngine::setKomi(const Args& args)
{
    if (args.size() != 1)
        return { false, "syntax error" };
    const std::string text(args[0]);
    char* end = nullptr;
    // Unlike the clock's numbers, komi may be negative.
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(value))
        return { false, "syntax error" };
    m_komi = value;
    return { true, {} };
}

GtpEngine::Reply GtpEngine::isLegal(const Args& args)
{
    const auto side = args.size() == 2 ? parseColor(args[0]) : std::nullopt;
    const auto point = args.size() == 2 ? parseVertex(args[1]) : std::nullopt;
    if (!side || !point)
        return { false, "syntax error" };
    return { true, point->isPass() || m_game.isLegal(*side, *point) ? "1" : "0" };
}

GtpEngine::Reply GtpEngine::captures(const Args& args)
{
    const auto side = args.size() == 1 ? parseColor(args[0]) : std::nullopt;
    if (!side)
        return { false, "syntax error" };
    return { true, std::to_string(*side == Side::First ? m_game.blackCaps() : m_game.whiteCaps()) };
}

GtpEngine::Reply GtpEngine::listStones(const Args& args)
{
    const auto side = args.size() == 1 ? parseColor(args[0]) : std::nullopt;
    if (!side)
        return { false, "syntax error" };
    std::string text;
    for (int i = 0; i < GoGame::kCells; ++i) {
        if (m_game.at(i) == stoneOf(*side))
            text += (text.empty() ? "" : " ") + vertex(Point(i));
    }
    return { true, text };
}

GtpEngine::Reply GtpEngine::quit(const Args&)
{
    // Just a flag: handle() still returns the reply, so the front end can print it before its loop
    // ends.
    m_finished = true;
    return { true, {} };
}

// The move is recorded even if the game ignores it, so that one undo always takes back one
// command.
void GtpEngine::apply(const Move& move)
{
    // A controller may let either colour move or pass; a pass after the count changes nothing.
    m_game.play(move.side, move.point);
    m_moves.push_back(move);
}

GtpEngine::Reply GtpEngine::play(const Args& args)
{
    const auto side = args.size() == 2 ? parseColor(args[0]) : std::nullopt;
    const auto point = args.size() == 2 ? parseVertex(args[1]) : std::nullopt;
    if (!side || !point)
        return { false, "syntax error" };
    if (point->isPoint() && !m_game.isLegal(*side, *point))
        return { false, "illegal move" };
    apply({ *side, *point });
    return { true, {} };
}

GtpEngine::Reply GtpEngine::genmove(const Args& args)
{
    const auto side = args.size() == 1 ? parseColor(args[0]) : std::nullopt;
    if (!side)
        return { false, "syntax error" };
    const Point point = think(*side);
    apply({ *side, point });
    return { true, vertex(point) };
}

Point GtpEngine::think(Side side)
{
    if (m_level < 4)
        return GoAI::pick(m_game, side, m_rng);
    // The search plays for the side to move.
    GoGame position = m_game;
    // Set on the copy, because a controller may ask for either colour whoever's turn it is in
    // m_game.
    position.setTurn(side);
    GoSearch::Limits limits;
    limits.komi = m_komi;
    // One draw per search, so a seeded generator gives the same series of searches when playouts
    // are the limit.
    limits.seed = m_rng.bits();
    // The history's length stands in for the points filled. With 61 entries, 300 of 361 remain;
    // 600 seconds of main time without byo-yomi then give 599.9 / 75, or 7998 ms.
    limits.milliseconds
        = m_clock.budget(side, GoGame::kCells - static_cast<int>(m_game.history().size()));
    // A set clock gives at least 10 ms, so 0 means no clock. The search would never end without
    // either budget, so m_playouts must not be 0 here.
    if (limits.milliseconds == 0)
        limits.playouts = m_playouts;
    // Kept for searchStats; levels below 4 return earlier and leave it untouched.
    m_lastSearch = m_searcher.search(position, limits);
    return m_lastSearch.move;
}

// Not a standard command (hence the prefix): what the last search did, for match tables.
GtpEngine::Reply GtpEngine::searchStats(const Args&)
{
    char text[96];
    std::snprintf(text, sizeof text, "playouts %llu milliseconds %d winrate %.3f",
        static_cast<unsigned long long>(m_lastSearch.playouts), m_lastSearch.milliseconds,
        m_lastSearch.winRate);
    return { true, text };
}

GtpEngine::Reply GtpEngine::timeSettings(const Args& args)
{
    const auto main = args.size() == 3 ? seconds(args[0]) : std::nullopt;
    const auto byoYomi = args.size() == 3 ? seconds(args[1]) : std::nullopt;
    // Five digits at most keep stoi within int, where it would otherwise throw.
    const auto stones = args.size() == 3 && allDigits(args[2]) && args[2].size() < 6
        ? std::optional(std::stoi(std::string(args[2])))
        : std::nullopt;
    if (!main || !byoYomi || !stones)
        return { false, "syntax error" };
    m_clock.settings(*main, *byoYomi, *stones);
    return { true, {} };
}

GtpEngine::Reply GtpEngine::timeLeft(const Args& args)
{
    const auto side = args.size() == 3 ? parseColor(args[0]) : std::nullopt;
    const auto left = args.size() == 3 ? seconds(args[1]) : std::nullopt;
    const auto stones = args.size() == 3 && allDigits(args[2]) && args[2].size() < 6
        ? std::optional(std::stoi(std::string(args[2])))
        : std::nullopt;
    if (!side || !left || !stones)
        return { false, "syntax error" };
    // This doesn't switch the clock on: until time_settings has set one, budget() still returns 0.
    m_clock.left(*side, *left, *stones);
    return { true, {} };
}

GtpEngine::Reply GtpEngine::undo(const Args&)
{
    if (m_moves.empty())
        return { false, "cannot undo" };
    // Replaying all but the last move restores everything, captures and the ko key included.
    std::vector<Move> moves = std::move(m_moves);
    moves.pop_back();
    m_game.reset();
    // A moved-from vector has no specified content, so it is cleared before apply() fills it
    // again.
    m_moves.clear();
    for (const Move& move : moves)
        apply(move);
    return { true, {} };
}

GtpEngine::Reply GtpEngine::showboard(const Args&) { return { true, boardText(m_game) }; }

GtpEngine::Reply GtpEngine::finalScore(const Args&)
{
    // Area count with komi for White, as controllers expect (the page counts without it).
    const GoGame::Score score = GoGame::areaCount(m_game.cells());
    // Black 184, White 177 and komi 7.5 make -0.5, answered as "W+0.5".
    const double margin = score.black - score.white - m_komi;
    if (margin == 0)
        return { true, "0" };
    char digits[32];
    // to_chars writes the shortest exact form whatever the locale, so 3 and not 3.0, and adds no
    // NUL; hence the string is built up to `end`.
    const auto end = std::to_chars(digits, digits + sizeof digits, std::abs(margin)).ptr;
    return { true, (margin > 0 ? "B+" : "W+") + std::string(digits, end) };
}
