#include "gopatterns.h"

#include <array>
#include <string_view>
#include <vector>

namespace GoFast {
namespace {

    // The eight surrounding points in a fixed order, clockwise from the top-left.
    constexpr int kRing[8][2]
        = { { -1, -1 }, { -1, 0 }, { -1, 1 }, { 0, 1 }, { 1, 1 }, { 1, 0 }, { 1, -1 }, { 0, -1 } };

    // Each point of a pattern: X own stone, O enemy stone, . empty, # off the board, x not own,
    // o not enemy, ? anything. The centre is the move and must be empty. Rows top to bottom.
    constexpr std::string_view kPatterns[] = {
        // Hane: at the head of an enemy stone next to one's own.
        "XOX"
        "..."
        "???",
        "XO."
        "..."
        "?.?",
        "XO?"
        "X.."
        "x.?",
        "XO."
        ".O."
        "?x?",
        // Cuts.
        "XO?"
        "O.o"
        "?o?",
        "XO?"
        "O.X"
        "???",
        "?X?"
        "O.O"
        "ooo",
        "OX?"
        "o.O"
        "?o?",
        // On the edge.
        "X.?"
        "O.?"
        "###",
        "XO?"
        "X.O"
        "###",
        "?X?"
        "x.O"
        "###",
        "?XO"
        "x.x"
        "###",
        "?OX"
        "X.O"
        "###",
    };

    // Point states as two bits: empty, own, enemy, edge.
    enum : int { E = 0, Own = 1, Enemy = 2, Off = 3 };

    constexpr bool fits(char want, int have)
    {
        switch (want) {
        case 'X':
            return have == Own;
        case 'O':
            return have == Enemy;
        case '.':
            return have == E;
        case '#':
            return have == Off;
        case 'x':
            return have == E || have == Enemy;
        case 'o':
            return have == E || have == Own;
        default:
            return true;
        }
    }

    // Pattern cell at (row, column) of the 3 x 3 grid, after one of the eight symmetries.
    constexpr char cellOf(std::string_view pattern, int row, int column, int symmetry)
    {
        int r = row, c = column;
        if (symmetry & 1)
            c = 2 - c;
        if (symmetry & 2)
            r = 2 - r;
        if (symmetry & 4) {
            const int t = r;
            r = c;
            c = t;
        }
        return pattern[static_cast<std::size_t>(r * 3 + c)];
    }

    // For every arrangement of the ring (2 bits a point), whether some pattern fits it.
    std::array<bool, 1 << 16> buildTable()
    {
        // Each pattern under each symmetry, read once as its ring of eight.
        std::vector<std::array<char, 8>> rings;
        for (const std::string_view pattern : kPatterns)
            for (int symmetry = 0; symmetry < 8; ++symmetry) {
                std::array<char, 8> ring {};
                for (int k = 0; k < 8; ++k)
                    ring[static_cast<std::size_t>(k)]
                        = cellOf(pattern, kRing[k][0] + 1, kRing[k][1] + 1, symmetry);
                rings.push_back(ring);
            }
        std::array<bool, 1 << 16> table {};
        for (int code = 0; code < (1 << 16); ++code) {
            for (const auto& ring : rings) {
                bool all = true;
                for (int k = 0; k < 8 && all; ++k)
                    all = fits(ring[static_cast<std::size_t>(k)], (code >> (2 * k)) & 3);
                if (all) {
                    table[static_cast<std::size_t>(code)] = true;
                    break;
                }
            }
        }
        return table;
    }

    // Built on first use (the first playout), not when a program that links the rules starts.
    const std::array<bool, 1 << 16>& shapeTable()
    {
        static const std::array<bool, 1 << 16> table = buildTable();
        return table;
    }

    // A point's colour as the side to move sees it: [side to move][colour].
    constexpr int kState[3][4]
        = { { E, Own, Enemy, Off }, { E, Own, Enemy, Off }, { E, Enemy, Own, Off } };

    constexpr int kOffsets[8]
        = { -kStride - 1, -kStride, -kStride + 1, 1, kStride + 1, kStride, kStride - 1, -1 };

} // namespace

bool goodShape(const Board& board, int point)
{
    const int* state = kState[board.toMove()];
    int code = 0;
    for (int k = 0; k < 8; ++k)
        code |= state[board.at(point + kOffsets[k])] << (2 * k);
    return shapeTable()[static_cast<std::size_t>(code)];
}

} // namespace GoFast
