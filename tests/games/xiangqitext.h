// Xiangqi boards for the tests as small diagrams: ten rows of nine letters from Black's back
// row down, FEN letters (upper case Red) and '.' for an empty point. Points are named as the
// engine writes them ("e0" is Red's general at the start).
#pragma once

#include <games/xiangqifen.h>
#include <games/xiangqirules.h>

#include <cassert>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// The code of a FEN letter ('.' and anything unknown give 0).
inline int codeFor(char letter)
{
    constexpr std::string_view letters = "kabnrcp";
    const bool red = letter >= 'A' && letter <= 'Z';
    const auto type = letters.find(red ? static_cast<char>(letter - 'A' + 'a') : letter);
    return type == std::string_view::npos
        ? 0
        : Xiangqi::codeOf(red ? Xiangqi::kRed : Xiangqi::kBlack, int(type) + 1);
}

// Read without the position checks of a FEN, so that boards in check either way can be drawn.
inline Xiangqi::Cells xqBoard(std::initializer_list<std::string_view> rows)
{
    assert(rows.size() == Xiangqi::kRows);
    Xiangqi::Cells cells {};
    int row = 0;
    for (const std::string_view text : rows) {
        assert(text.size() == Xiangqi::kColumns);
        for (int column = 0; column < Xiangqi::kColumns; ++column)
            cells[Xiangqi::indexOf(column, row)] = static_cast<std::int8_t>(codeFor(text[column]));
        ++row;
    }
    return cells;
}

// "e4" -> its index.
inline int sq(std::string_view name) { return Xiangqi::parseMove(std::string(name) + "a0")->from; }

inline std::string pointName(int index) { return Xiangqi::moveName(index, index).substr(0, 2); }

inline std::vector<std::string> pointNames(const std::vector<int>& points)
{
    std::vector<std::string> out;
    for (const int p : points)
        out.push_back(pointName(p));
    return out;
}
