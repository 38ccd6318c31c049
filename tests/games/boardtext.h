// Small ASCII boards for the rules tests: '.' empty, 'X' black (1), 'O' white (2).
#pragma once

#include "sidetext.h"
#include <games/gomokuai.h>

#include <initializer_list>
#include <string_view>

inline int at(int x, int y) { return y * GomokuAI::kSize + x; }

// Rows from the top; missing rows and columns stay empty.
inline GomokuAI::Board boardFrom(std::initializer_list<std::string_view> rows)
{
    GomokuAI::Board board {};
    int y = 0;
    for (const std::string_view row : rows) {
        for (int x = 0; x < static_cast<int>(row.size()) && x < GomokuAI::kSize; ++x)
            board[at(x, y)] = row[x] == 'X' ? 1 : row[x] == 'O' ? 2 : 0;
        ++y;
    }
    return board;
}

// Always answers the same position within the bound, and remembers the bound it was asked for.
class FixedRandom final : public Random {
public:
    explicit FixedRandom(int choice)
        : m_choice(choice)
    {
    }
    int below(int bound) override
    {
        lastBound = bound;
        return m_choice < 0 ? bound + m_choice : m_choice;
    }
    std::uint64_t bits() override { return static_cast<std::uint64_t>(m_choice); }
    int lastBound = 0;

private:
    int m_choice;
};
