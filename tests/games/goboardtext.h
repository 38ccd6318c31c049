// Small Go positions drawn as text for the tests: rows from the top, '.' empty, 'X' black (1),
// 'O' white (2); missing rows and columns stay empty.
#pragma once

#include "sidetext.h"
#include <games/gogame.h>

#include <initializer_list>
#include <string_view>

inline int pt(int row, int column) { return row * GoGame::kSize + column; }

template <class Rows> GoGame::Board goBoardFrom(const Rows& rows)
{
    GoGame::Board board {};
    int row = 0;
    for (const std::string_view line : rows) {
        for (int c = 0; c < static_cast<int>(line.size()) && c < GoGame::kSize; ++c)
            board[pt(row, c)] = line[c] == 'X' ? 1 : line[c] == 'O' ? 2 : 0;
        if (++row == GoGame::kSize)
            break;
    }
    return board;
}

inline GoGame::Board goBoardFrom(std::initializer_list<std::string_view> rows)
{
    return goBoardFrom<std::initializer_list<std::string_view>>(rows);
}

// A game holding `board`, with `toMove` to play. The stones are placed one by one in index
// order; a legal drawing never captures or refuses on the way (every subset of its stones has
// at least the liberties of the whole), so the result is exactly the drawing. The set-up
// placements stay in the history.
inline GoGame goGameFrom(const GoGame::Board& board, int toMove = 1)
{
    GoGame game;
    for (int i = 0; i < GoGame::kCells; ++i) {
        if (board[i] != 0)
            game.play(wireSide(board[i]), Point(i));
    }
    game.setTurn(wireSide(toMove));
    return game;
}

inline GoGame goGameFrom(std::initializer_list<std::string_view> rows, int toMove = 1)
{
    return goGameFrom(goBoardFrom(rows), toMove);
}

// Black everywhere but single-point eyes at every row and column 1, 4, 7, 10, 13, 16: one
// living black group in which every empty point is suicide for white.
inline GoGame::Board eyesBoard()
{
    GoGame::Board board {};
    for (int i = 0; i < GoGame::kCells; ++i) {
        const int row = i / GoGame::kSize, column = i % GoGame::kSize;
        board[i] = row % 3 == 1 && column % 3 == 1 ? 0 : 1;
    }
    return board;
}
