/*
 * Answers the text commands of a Gomoku engine, one line in and at most one reply out, where an
 * empty result means there is no reply. handle() finds the command in table() and runs its
 * handler, but between BOARD and DONE it hands each line to boardLine() instead. The handlers
 * share one board in which 0 is an empty point; TURN, BEGIN and DONE end in move(), which picks a
 * point, puts the engine's stone there and replies with it. START must succeed before the commands
 * that play or edit the board.
 */
#include "pbrainengine.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <vector>

namespace {

// The engine's stones are kept as the first side's whatever colour it plays: the rules of five
// do not depend on who began.
constexpr Side kOwn = Side::First;
constexpr Side kOpponent = Side::Second;

std::string_view trim(std::string_view s)
{
    // std::isspace is undefined for a negative char, hence the cast.
    const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!s.empty() && space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && space(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string upper(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
        [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

// A whole field as a decimal integer; anything else (sign junk, trailing text, overflow) fails.
std::optional<int> parseInt(std::string_view s)
{
    s = trim(s);
    int value = 0;
    // from_chars takes a minus sign but no plus, so "-3" parses and is left to the caller's range
    // check, while "+3" fails. The end test refuses "7x".
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return value;
}

// Splits "a,b,c" into its fields (no field may be missing).
std::vector<std::string_view> fields(std::string_view s)
{
    std::vector<std::string_view> out;
    std::size_t from = 0;
    while (true) {
        const std::size_t comma = s.find(',', from);
        // Empty fields are kept, so "7," gives "7" and "", and parseInt() then refuses the second;
        // an empty text gives one empty field.
        out.push_back(s.substr(
            from, comma == std::string_view::npos ? std::string_view::npos : comma - from));
        if (comma == std::string_view::npos)
            return out;
        from = comma + 1;
    }
}

std::string error(std::string_view reason) { return "ERROR " + std::string(reason); }

struct Coordinates {
    int x = 0;
    int y = 0;
    // Points are numbered row by row: "7,8" is 8 * 15 + 7 = 127.
    int index() const { return y * GomokuAI::kSize + x; }
};

// "x,y" (or the first two fields of "x,y,who"), both within the board.
std::optional<Coordinates> parsePoint(std::string_view xs, std::string_view ys)
{
    const auto x = parseInt(xs);
    const auto y = parseInt(ys);
    if (!x || !y || *x < 0 || *x >= GomokuAI::kSize || *y < 0 || *y >= GomokuAI::kSize)
        return std::nullopt;
    return Coordinates { *x, *y };
}

} // namespace

PbrainEngine::PbrainEngine(Random& rng, int level)
    : m_rng(rng)
    , m_level(level)
{
}

const std::vector<PbrainEngine::Command>& PbrainEngine::table()
{
    // The last column is needsGame, which makes handle() refuse the command until a START has
    // succeeded.
    static const std::vector<Command> rows = {
        { "START", &PbrainEngine::start, false },
        { "RESTART", &PbrainEngine::restart, true },
        { "ABOUT", &PbrainEngine::about, false },
        { "INFO", &PbrainEngine::info, false },
        { "END", &PbrainEngine::end, false },
        { "TURN", &PbrainEngine::turn, true },
        { "BEGIN", &PbrainEngine::begin, true },
        { "BOARD", &PbrainEngine::board, true },
        { "TAKEBACK", &PbrainEngine::takeback, true },
    };
    return rows;
}

std::optional<std::string> PbrainEngine::handle(std::string_view line)
{
    line = trim(line);
    // This comes before the lookup, so while a board is being read even TURN is taken as a board
    // line.
    if (m_readingBoard)
        return boardLine(line);
    if (line.empty())
        return std::nullopt;

    // Without a blank, space is npos: substr() then takes the whole line as the command, and the
    // UNKNOWN reply below echoes at most 40 characters of it.
    const std::size_t space = line.find_first_of(" \t");
    const std::string command = upper(line.substr(0, space));
    const std::string_view args
        = space == std::string_view::npos ? std::string_view {} : trim(line.substr(space));
    const auto& rows = table();
    const auto row = std::find_if(
        rows.begin(), rows.end(), [&](const Command& c) { return c.name == command; });
    // The protocol's own answer for commands an engine does not implement.
    if (row == rows.end())
        return "UNKNOWN command " + std::string(line.substr(0, std::min<std::size_t>(space, 40)));
    if (row->needsGame && !m_started)
        return error("no game started; send START 15 first");
    return (this->*row->run)(args);
}

PbrainEngine::Answer PbrainEngine::start(std::string_view args)
{
    const auto size = parseInt(args);
    if (!size)
        return error("START needs the board size, e.g. START 15");
    if (*size != GomokuAI::kSize)
        return error("only 15x15 boards are supported");
    // Reached only after both checks, so a refused START leaves the running game as it was.
    m_board.fill(0);
    m_started = true;
    return "OK";
}

PbrainEngine::Answer PbrainEngine::restart(std::string_view)
{
    m_board.fill(0);
    return "OK";
}

PbrainEngine::Answer PbrainEngine::about(std::string_view)
{
    return R"(name="pbrain-xingwan", version="1.0", author="Xingwan", country="CN")";
}

PbrainEngine::Answer PbrainEngine::end(std::string_view)
{
    m_finished = true;
    return std::nullopt;
}

PbrainEngine::Answer PbrainEngine::begin(std::string_view) { return move(); }

PbrainEngine::Answer PbrainEngine::board(std::string_view)
{
    m_board.fill(0);
    m_readingBoard = true;
    return std::nullopt;
}

PbrainEngine::Answer PbrainEngine::turn(std::string_view args)
{
    const auto parts = fields(args);
    const auto point = parts.size() == 2 ? parsePoint(parts[0], parts[1]) : std::nullopt;
    if (!point)
        return error("TURN needs x,y with both within 0-14");
    if (m_board[point->index()] != 0)
        return error("point " + std::to_string(point->x) + "," + std::to_string(point->y)
            + " is already taken");
    // The opponent's stone must be down before move() picks, and the checks come first so that a
    // refused TURN changes nothing.
    m_board[point->index()] = stoneOf(kOpponent);
    return move();
}

PbrainEngine::Answer PbrainEngine::takeback(std::string_view args)
{
    const auto parts = fields(args);
    const auto point = parts.size() == 2 ? parsePoint(parts[0], parts[1]) : std::nullopt;
    if (!point)
        return error("TAKEBACK needs x,y with both within 0-14");
    if (m_board[point->index()] == 0)
        return error("no stone at " + std::to_string(point->x) + "," + std::to_string(point->y));
    // Either side's stone can be lifted, as the board keeps no move order; undoing a full round
    // takes two commands.
    m_board[point->index()] = 0;
    return "OK";
}

PbrainEngine::Answer PbrainEngine::boardLine(std::string_view line)
{
    const std::string command = upper(line);
    if (command == "DONE") {
        m_readingBoard = false;
        return move();
    }
    // END has to be caught here as well, because its table row isn't reached while a board is
    // being read.
    if (command == "END") {
        m_readingBoard = false;
        m_finished = true;
        return std::nullopt;
    }
    if (line.empty())
        return std::nullopt;
    const auto parts = fields(line);
    const auto point = parts.size() == 3 ? parsePoint(parts[0], parts[1]) : std::nullopt;
    const auto who = parts.size() == 3 ? parseInt(parts[2]) : std::nullopt;
    const auto side = who ? sideFromWire(*who) : std::nullopt;
    // A bad line is reported but reading goes on, and the stones already placed stay.
    if (!point || !side)
        return error("board lines are x,y,who with x and y within 0-14 and who 1 or 2");
    if (m_board[point->index()] != 0)
        return error("point " + std::to_string(point->x) + "," + std::to_string(point->y)
            + " is already taken");
    m_board[point->index()] = stoneOf(*side);
    return std::nullopt;
}

PbrainEngine::Answer PbrainEngine::info(std::string_view args)
{
    const std::size_t space = args.find_first_of(" \t");
    const std::string key = upper(args.substr(0, space));
    if (key != "LEVEL")
        return std::nullopt; // time limits, rule flags and the like do not change this engine
    // The rest still starts with its blank, which parseInt() trims; a bare "INFO level" passes an
    // empty text and is refused.
    const auto level
        = parseInt(space == std::string_view::npos ? std::string_view {} : args.substr(space));
    if (!level || *level < 1 || *level > 4)
        return error("INFO level needs a number from 1 to 4");
    // The new level counts from the next move(), and can be set before START.
    m_level = *level;
    return std::nullopt;
}

std::string PbrainEngine::move()
{
    const Point point = GomokuAI::pick(m_board, kOwn, m_level, m_rng);
    if (!point.isPoint())
        return error("the board is full");
    const int index = point.index();
    m_board[index] = stoneOf(kOwn);
    // Column first, then row: index 127 gives 127 % 15 = 7 and 127 / 15 = 8, so the reply is
    // "7,8".
    return std::to_string(index % GomokuAI::kSize) + "," + std::to_string(index / GomokuAI::kSize);
}
