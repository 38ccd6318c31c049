#include "gtpengine.h"

#include <games/goai.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

constexpr std::string_view kColumns = "ABCDEFGHJKLMNOPQRST"; // no I, as on every Go board

std::string lower(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The command part of a line: control characters other than tab go, tabs become spaces and a
// '#' starts a comment.
std::string clean(std::string_view line)
{
    std::string out;
    out.reserve(line.size());
    for (const char ch : line) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '#')
            break;
        if (c == '\t')
            out += ' ';
        else if (c >= 32 && c != 127)
            out += ch;
    }
    return out;
}

std::vector<std::string_view> split(std::string_view s)
{
    std::vector<std::string_view> out;
    std::size_t from = 0;
    while (from < s.size()) {
        const std::size_t start = s.find_first_not_of(' ', from);
        if (start == std::string_view::npos)
            break;
        const std::size_t end = std::min(s.find(' ', start), s.size());
        out.push_back(s.substr(start, end - start));
        from = end;
    }
    return out;
}

bool allDigits(std::string_view s)
{
    return !s.empty()
        && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// Black is the first side.
std::optional<Side> parseColor(std::string_view text)
{
    const std::string c = lower(text);
    if (c == "b" || c == "black")
        return Side::First;
    if (c == "w" || c == "white")
        return Side::Second;
    return std::nullopt;
}

} // namespace

GtpEngine::GtpEngine(Random& rng)
    : m_rng(rng)
{
}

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

std::string GtpEngine::vertex(Point point)
{
    const int index = point.index();
    if (!point.isPoint() || index >= GoGame::kCells)
        return "pass";
    return kColumns[index % GoGame::kSize] + std::to_string(GoGame::kSize - index / GoGame::kSize);
}

std::optional<Point> GtpEngine::parseVertex(std::string_view text)
{
    if (lower(text) == "pass")
        return Point::pass();
    if (text.size() < 2 || text.size() > 3)
        return std::nullopt;
    const auto column
        = kColumns.find(static_cast<char>(std::toupper(static_cast<unsigned char>(text[0]))));
    const std::string_view digits = text.substr(1);
    int number = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (column == std::string_view::npos || !allDigits(digits) || ec != std::errc()
        || end != digits.data() + digits.size() || number < 1 || number > GoGame::kSize)
        return std::nullopt;
    return Point((GoGame::kSize - number) * GoGame::kSize + static_cast<int>(column));
}

std::string GtpEngine::handle(std::string_view line)
{
    const std::string command = clean(line);
    std::vector<std::string_view> words = split(command);
    if (words.empty())
        return {};
    std::string id;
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
    if (args[0].find_first_not_of('0') == std::string_view::npos
        || args[0].substr(args[0].find_first_not_of('0')) != "19")
        return { false, "unacceptable size" };
    return clearBoard({});
}

GtpEngine::Reply GtpEngine::clearBoard(const Args&)
{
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
    m_finished = true;
    return { true, {} };
}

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
    const Point point = GoAI::pick(m_game, *side, m_rng);
    apply({ *side, point });
    return { true, vertex(point) };
}

GtpEngine::Reply GtpEngine::undo(const Args&)
{
    if (m_moves.empty())
        return { false, "cannot undo" };
    // Replaying all but the last move restores everything, captures and the ko key included.
    std::vector<Move> moves = std::move(m_moves);
    moves.pop_back();
    m_game.reset();
    m_moves.clear();
    for (const Move& move : moves)
        apply(move);
    return { true, {} };
}

GtpEngine::Reply GtpEngine::showboard(const Args&)
{
    std::string header = "  ";
    for (const char c : kColumns)
        header += std::string(" ") + c;
    std::string text = "\n" + header;
    for (int row = 0; row < GoGame::kSize; ++row) {
        const std::string number = std::to_string(GoGame::kSize - row);
        text += '\n' + std::string(number.size() < 2 ? " " : "") + number + ' ';
        for (int column = 0; column < GoGame::kSize; ++column) {
            const Cell cell = m_game.at(row * GoGame::kSize + column);
            text += cell == 1 ? "X " : cell == 2 ? "O " : ". ";
        }
        text += number;
    }
    text += '\n' + header;
    text += "\nBLACK (X) has captured " + std::to_string(m_game.blackCaps()) + " stones";
    text += "\nWHITE (O) has captured " + std::to_string(m_game.whiteCaps()) + " stones";
    return { true, text };
}

GtpEngine::Reply GtpEngine::finalScore(const Args&)
{
    // Area count with komi for White, as controllers expect (the page counts without it).
    const GoGame::Score score = GoGame::areaCount(m_game.cells());
    const double margin = score.black - score.white - m_komi;
    if (margin == 0)
        return { true, "0" };
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, std::abs(margin)).ptr;
    return { true, (margin > 0 ? "B+" : "W+") + std::string(digits, end) };
}
