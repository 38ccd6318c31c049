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

inline Xiangqi::Cells xqBoard(std::initializer_list<std::string_view> rows)
{
    assert(rows.size() == Xiangqi::kRows);
    std::string fen;
    for (const std::string_view row : rows) {
        assert(row.size() == Xiangqi::kColumns);
        fen += (fen.empty() ? "" : "/") + std::string(row);
    }
    // Diagram dots become FEN digits one by one ("..." is "111"), which FEN allows.
    for (char& c : fen)
        c = c == '.' ? '1' : c;
    // Read without the position checks, so that boards in check either way can be drawn.
    Xiangqi::Cells cells {};
    int index = 0;
    for (const char c : fen) {
        if (c == '/')
            continue;
        if (c != '1') {
            constexpr std::string_view letters = "kabnrcp";
            const bool red = c >= 'A' && c <= 'Z';
            const auto type = letters.find(red ? static_cast<char>(c - 'A' + 'a') : c);
            assert(type != std::string_view::npos);
            cells[index] = static_cast<std::int8_t>(Xiangqi::codeOf(red ? 1 : 2, int(type) + 1));
        }
        ++index;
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
