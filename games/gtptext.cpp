/*
 * Cuts command lines into words, reads colours and vertices from them, and writes points and whole
 * boards back as text. The functions share no state: clean turns tabs into spaces, the one
 * separator split knows, and the parsers then take single words and answer nullopt for bad ones.
 * Index 0 is the top left point while rows are numbered from the bottom, so vertex, parseVertex
 * and boardText all turn the row round with kSize.
 */
#include "gtptext.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace Gtp {
namespace {

    constexpr std::string_view kColumns = "ABCDEFGHJKLMNOPQRST"; // no I, as on every Go board

    std::string lower(std::string_view s)
    {
        std::string out(s);
        std::transform(out.begin(), out.end(), out.begin(),
            [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return out;
    }

} // namespace

std::string clean(std::string_view line)
{
    std::string out;
    out.reserve(line.size());
    for (const char ch : line) {
        // Unsigned, so that bytes of 128 and up, as in UTF-8 text, pass the test below; as
        // negative chars they would be dropped.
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

// The words are views into the caller's text, which must outlive them. Leading, trailing and
// repeated spaces give no empty words.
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

std::optional<Side> parseColor(std::string_view text)
{
    const std::string c = lower(text);
    if (c == "b" || c == "black")
        return Side::First;
    if (c == "w" || c == "white")
        return Side::Second;
    return std::nullopt;
}

std::string vertex(Point point)
{
    const int index = point.index();
    if (!point.isPoint() || index >= GoGame::kCells)
        return "pass";
    // Index 60 is row 3, column 3 from the top left: letter D and 19 - 3 = 16, so "D16".
    return kColumns[index % GoGame::kSize] + std::to_string(GoGame::kSize - index / GoGame::kSize);
}

std::optional<Point> parseVertex(std::string_view text)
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
    // from_chars can stop before the end, as in "D4x", so the whole rest must be digits; "D04"
    // passes and reads as D4. A column that was not found has to be turned away before the cast
    // below.
    if (column == std::string_view::npos || !allDigits(digits) || ec != std::errc()
        || end != digits.data() + digits.size() || number < 1 || number > GoGame::kSize)
        return std::nullopt;
    // "D4" gives (19 - 4) * 19 + 3 = 288.
    return Point((GoGame::kSize - number) * GoGame::kSize + static_cast<int>(column));
}

std::string boardText(const GoGame& game)
{
    std::string header = "  ";
    for (const char c : kColumns)
        header += std::string(" ") + c;
    std::string text = "\n" + header;
    for (int row = 0; row < GoGame::kSize; ++row) {
        const std::string number = std::to_string(GoGame::kSize - row);
        // One-digit rows get a leading space, which keeps the stones under the column letters.
        text += '\n' + std::string(number.size() < 2 ? " " : "") + number + ' ';
        for (int column = 0; column < GoGame::kSize; ++column) {
            const Cell cell = game.at(row * GoGame::kSize + column);
            text += cell == 1 ? "X " : cell == 2 ? "O " : ". ";
        }
        text += number;
    }
    text += '\n' + header;
    text += "\nBLACK (X) has captured " + std::to_string(game.blackCaps()) + " stones";
    text += "\nWHITE (O) has captured " + std::to_string(game.whiteCaps()) + " stones";
    return text;
}

} // namespace Gtp
