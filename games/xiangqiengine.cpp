#include "xiangqiengine.h"

#include <games/xiangqiai.h>
#include <games/xiangqiperft.h>

#include <algorithm>
#include <cctype>
#include <charconv>

using namespace Xiangqi;

namespace {

std::vector<std::string_view> words(std::string_view line)
{
    std::vector<std::string_view> out;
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

bool sameWord(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x))
            == std::tolower(static_cast<unsigned char>(y));
    });
}

std::optional<int> number(std::string_view word)
{
    int value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (word.empty() || ec != std::errc() || end != word.data() + word.size())
        return std::nullopt;
    return value;
}

std::vector<std::string> say(std::string text) { return { "info string " + std::move(text) }; }

// Hostile input is echoed back shortened, so one line stays one readable line.
std::string quoted(std::string_view text)
{
    constexpr std::size_t kLimit = 40;
    std::string out(text.substr(0, kLimit));
    for (char& c : out) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    }
    return out + (text.size() > kLimit ? "..." : "");
}

} // namespace

XiangqiEngine::XiangqiEngine(Random& rng)
    : m_rng(rng)
{
}

std::string XiangqiEngine::fen() const
{
    return toFen({ m_game.cells(), m_game.turn(), m_halfmoves, m_fullmove });
}

const std::vector<XiangqiEngine::Command>& XiangqiEngine::table()
{
    static const std::vector<Command> rows = {
        { "uci", &XiangqiEngine::uci },
        { "isready", &XiangqiEngine::isReady },
        { "ucinewgame", &XiangqiEngine::newGame },
        { "position", &XiangqiEngine::position },
        { "go", &XiangqiEngine::go },
        { "stop", &XiangqiEngine::stop },
        { "setoption", &XiangqiEngine::setOption },
        { "d", &XiangqiEngine::display },
        { "quit", &XiangqiEngine::quit },
    };
    return rows;
}

std::vector<std::string> XiangqiEngine::handle(std::string_view line)
{
    const Words w = words(line);
    if (w.empty())
        return {};
    const auto& rows = table();
    const auto row
        = std::find_if(rows.begin(), rows.end(), [&](const Command& c) { return c.name == w[0]; });
    if (row == rows.end())
        return say("unknown command: " + quoted(w[0]));
    return (this->*row->run)(w);
}

XiangqiEngine::Lines XiangqiEngine::uci(const Words&)
{
    return { "id name xingwan-xiangqi", "id author Xingwan",
        "option name Level type spin default " + std::to_string(kDefaultLevel) + " min 1 max 4",
        "uciok" };
}

XiangqiEngine::Lines XiangqiEngine::isReady(const Words&) { return { "readyok" }; }

XiangqiEngine::Lines XiangqiEngine::newGame(const Words&)
{
    m_game = XiangqiGame();
    m_halfmoves = 0;
    m_fullmove = 1;
    return {};
}

// The answer to "go" is already out when a GUI says stop, so there is nothing to stop.
XiangqiEngine::Lines XiangqiEngine::stop(const Words&) { return {}; }

XiangqiEngine::Lines XiangqiEngine::quit(const Words&)
{
    m_finished = true;
    return {};
}

XiangqiEngine::Lines XiangqiEngine::position(const Words& w)
{
    // position startpos [moves ...] | position fen <up to six fields> [moves ...]
    std::size_t at = 1;
    std::string fenText;
    if (w.size() > 1 && w[1] == "startpos") {
        fenText = kStartFen;
        at = 2;
    } else if (w.size() > 1 && w[1] == "fen") {
        for (at = 2; at < w.size() && w[at] != "moves"; ++at)
            fenText += std::string(w[at]) + ' ';
    } else {
        return say("error: position needs startpos or fen");
    }
    std::string why;
    const auto start = parseFen(fenText, &why);
    if (!start)
        return say("error: invalid FEN (" + why + "), position unchanged");
    if (at < w.size() && w[at] != "moves")
        return say("error: expected moves after startpos, position unchanged");

    // Everything is played on a copy: an illegal move leaves the last good position.
    XiangqiGame game = XiangqiGame::fromPosition(start->cells, start->turn);
    int halfmoves = start->halfmoves, fullmove = start->fullmove;
    for (++at; at < w.size(); ++at) {
        const auto move = parseMove(w[at]);
        const bool capture = move && game.at(move->to) != 0;
        if (!move || !game.play(*move))
            return say("error: illegal move " + quoted(w[at]) + ", position unchanged");
        halfmoves = capture ? 0 : halfmoves + 1;
        fullmove += sideOf(game.history().back().before[move->from]) == kBlack ? 1 : 0;
    }
    m_game = std::move(game);
    m_halfmoves = halfmoves;
    m_fullmove = fullmove;
    return {};
}

XiangqiEngine::Lines XiangqiEngine::go(const Words& w)
{
    if (w.size() > 1 && w[1] == "perft") {
        const auto depth = w.size() == 3 ? number(w[2]) : std::nullopt;
        if (!depth || *depth < 1 || *depth > kMaxPerftDepth)
            return say("error: go perft needs a depth from 1 to " + std::to_string(kMaxPerftDepth));
        std::vector<std::string> out;
        std::uint64_t total = 0;
        // A game already decided has no moves to count.
        if (!m_game.over()) {
            for (const DivideEntry& e : perftDivide(m_game.cells(), m_game.turn(), *depth)) {
                out.push_back(moveName(e.move) + ": " + std::to_string(e.nodes));
                total += e.nodes;
            }
        }
        out.push_back("Nodes searched: " + std::to_string(total));
        return out;
    }
    // Search limits (depth, movetime, clocks) are accepted and ignored: the player looks one
    // move ahead.
    const auto move = XiangqiAI::pick(m_game, m_level, m_rng);
    if (!move)
        return { "bestmove (none)" };
    return { "bestmove " + moveName(*move) };
}

XiangqiEngine::Lines XiangqiEngine::setOption(const Words& w)
{
    // setoption name Level value N
    if (w.size() != 5 || w[1] != "name" || w[3] != "value")
        return say("error: expected setoption name <id> value <x>");
    if (!sameWord(w[2], "Level"))
        return say("error: unknown option " + quoted(w[2]));
    const auto level = number(w[4]);
    if (!level || *level < 1 || *level > 4)
        return say("error: Level is a number from 1 to 4");
    m_level = *level;
    return {};
}

XiangqiEngine::Lines XiangqiEngine::display(const Words&)
{
    static constexpr std::string_view kLetters = ".kabnrcp";
    std::vector<std::string> out;
    out.push_back("   a b c d e f g h i");
    for (int row = 0; row < kRows; ++row) {
        std::string line = std::to_string(kRows - 1 - row) + "  ";
        for (int column = 0; column < kColumns; ++column) {
            const int code = m_game.at(indexOf(column, row));
            const char letter = kLetters[code == 0 ? 0 : typeOf(code)];
            line += sideOf(code) == kRed ? static_cast<char>(std::toupper(letter)) : letter;
            line += column + 1 < kColumns ? " " : "";
        }
        out.push_back(line);
    }
    out.push_back("Fen: " + fen());
    return out;
}
