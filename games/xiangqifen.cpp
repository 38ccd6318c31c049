/*
 * Converts positions and moves between text and board indices, in both directions. Parsing a FEN
 * runs in stages: split into fields, fill the board rank by rank, count the generals, read the
 * turn and counters, and finally test for check, which needs both board and turn. The first failed
 * stage ends it with a reason and no position. Writing uses the same letter table, so the two
 * directions agree on piece letters. Move texts are checked for shape only, not for whether the
 * move is legal.
 */
#include "xiangqifen.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace Xiangqi {
namespace {

    // The place in this string plus one is the piece type, so its order must follow the type
    // numbers; both parsing and toFen rely on it.
    constexpr std::string_view kLetters = "kabnrcp"; // by type, general first

    // Returns 0 for a character that is no piece. 'H' is Red, becomes 'n', is found at 3 and so
    // gives type 4, the horse.
    int codeForLetter(char letter)
    {
        const bool red = letter >= 'A' && letter <= 'Z';
        char lower = red ? static_cast<char>(letter - 'A' + 'a') : letter;
        // Some programs write h for the horse and e for the elephant.
        lower = lower == 'h' ? 'n' : lower == 'e' ? 'b' : lower;
        const auto at = kLetters.find(lower);
        if (at == std::string_view::npos)
            return 0;
        return codeOf(red ? kRed : kBlack, static_cast<int>(at) + 1);
    }

    // Keeps empty parts: n separators give n + 1 parts, and an empty text gives one empty part.
    // The parts are views into `text` and must not outlive it.
    std::vector<std::string_view> split(std::string_view text, char by)
    {
        std::vector<std::string_view> out;
        while (true) {
            const auto at = text.find(by);
            out.push_back(text.substr(0, at));
            if (at == std::string_view::npos)
                return out;
            text.remove_prefix(at + 1);
        }
    }

    // Bounded when read, so that counting moves on from it can never overflow.
    std::optional<int> counter(std::string_view field)
    {
        int value = 0;
        const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
        // The whole field must be digits: "12x" stops early, "+5" is not accepted by from_chars,
        // and a number too big for int sets `ec`. 99999 passes, 100000 does not.
        if (field.empty() || ec != std::errc() || end != field.data() + field.size() || value < 0
            || value > kMaxMoveCounter)
            return std::nullopt;
        return value;
    }

    // Returns the empty result so that a caller can report and leave in one statement; `error` may
    // be null.
    std::optional<Position> fail(std::string* error, const char* why)
    {
        if (error)
            *error = why;
        return std::nullopt;
    }

} // namespace

std::optional<Position> parseFen(std::string_view fen, std::string* error)
{
    std::vector<std::string_view> fields;
    // Repeated, leading or trailing spaces yield empty parts, which are dropped here. Empty ranks
    // are not dropped and fail later as too short.
    for (const auto field : split(fen, ' ')) {
        if (!field.empty())
            fields.push_back(field);
    }
    if (fields.size() < 2 || fields.size() > 6)
        return fail(error, "a FEN has the board, the side to move and up to four counters");

    Position position;
    const auto ranks = split(fields[0], '/');
    if (ranks.size() != kRows)
        return fail(error, "the board needs 10 ranks separated by /");
    int generals[3] = { 0, 0, 0 };
    for (int row = 0; row < kRows; ++row) {
        int column = 0;
        for (const char ch : ranks[row]) {
            if (ch >= '1' && ch <= '9') {
                column += ch - '0';
            } else if (const int code = codeForLetter(ch)) {
                // Tested before the write: column 9 would otherwise land outside this row, and on
                // the last row outside the board.
                if (column >= kColumns)
                    return fail(error, "a rank holds more than 9 points");
                position.cells[indexOf(column, row)] = static_cast<std::int8_t>(code);
                if (typeOf(code) == General) {
                    const Side side = *sideOf(code);
                    ++generals[wire(side)];
                    const bool palace
                        = column >= 3 && column <= 5 && (side == kRed ? row >= 7 : row <= 2);
                    if (!palace)
                        return fail(error, "a general stands outside its palace");
                }
                ++column;
            } else {
                return fail(error, "the board holds an unknown letter");
            }
            // Catches digits that run past the edge, such as "55" for 10 points. Adjacent digits
            // that fit, such as "45", are accepted.
            if (column > kColumns)
                return fail(error, "a rank holds more than 9 points");
        }
        if (column != kColumns)
            return fail(error, "a rank holds fewer than 9 points");
    }
    if (generals[1] != 1 || generals[2] != 1)
        return fail(error, "each side needs exactly one general");

    if (fields[1] == "w" || fields[1] == "r")
        position.turn = kRed;
    else if (fields[1] == "b")
        position.turn = kBlack;
    else
        return fail(error, "the side to move is w or b");
    // Fields 3 and 4 are not read, whatever they hold. Without the counters the position keeps its
    // defaults, 0 and 1.
    if (fields.size() >= 5) {
        const auto half = counter(fields[4]);
        if (!half)
            return fail(error, "the move counters must be numbers from 0 to 99999");
        position.halfmoves = *half;
    }
    if (fields.size() == 6) {
        const auto full = counter(fields[5]);
        if (!full)
            return fail(error, "the move counters must be numbers from 0 to 99999");
        // Some texts give 0 for the first move; it is raised to 1.
        position.fullmove = std::max(*full, 1);
    }
    // Such a position would let the side to move capture the general at once.
    if (isChecked(position.cells, other(position.turn)))
        return fail(error, "the side not to move is in check");
    return position;
}

// Writes all six fields, with "-" for the two that parseFen skips.
std::string toFen(const Position& position)
{
    std::string out;
    for (int row = 0; row < kRows; ++row) {
        int gap = 0;
        for (int column = 0; column < kColumns; ++column) {
            const int code = position.cells[indexOf(column, row)];
            if (code == 0) {
                ++gap;
                continue;
            }
            if (gap > 0)
                out += static_cast<char>('0' + gap);
            gap = 0;
            const char letter = kLetters[typeOf(code) - 1];
            out += sideOf(code) == kRed ? static_cast<char>(letter - 'a' + 'A') : letter;
        }
        // Flushes the empty points at the end of a rank; a wholly empty rank becomes "9", so a gap
        // always fits one digit.
        if (gap > 0)
            out += static_cast<char>('0' + gap);
        if (row + 1 < kRows)
            out += '/';
    }
    out += position.turn == kBlack ? " b - - " : " w - - ";
    out += std::to_string(position.halfmoves) + ' ' + std::to_string(position.fullmove);
    return out;
}

std::string moveName(int from, int to)
{
    std::string out;
    for (const int index : { from, to }) {
        out += static_cast<char>('a' + columnOf(index));
        // Rows count down from Black's side but ranks count up from Red's, so row 7 is written as
        // rank 2.
        out += static_cast<char>('0' + (kRows - 1 - rowOf(index)));
    }
    return out;
}

std::optional<Move> parseMove(std::string_view text)
{
    if (text.size() != 4)
        return std::nullopt;
    int points[2];
    for (int k = 0; k < 2; ++k) {
        const char file = text[2 * k], rank = text[2 * k + 1];
        if (file < 'a' || file > 'i' || rank < '0' || rank > '9')
            return std::nullopt;
        // The reverse of moveName: "h2" gives column 7 and row 9 - 2 = 7.
        points[k] = indexOf(file - 'a', kRows - 1 - (rank - '0'));
    }
    return Move { points[0], points[1] };
}

} // namespace Xiangqi
