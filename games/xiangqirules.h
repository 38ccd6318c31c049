// Xiangqi board geometry, piece codes, pseudo-legal moves in their fixed order and the check
// test, as free functions over a board value. XiangqiGame, the computer player, perft and the
// engine front end all generate moves through these, so the orders exist once.
#pragma once

#include <games/vocabulary.h>

#include <array>
#include <cstdint>
#include <optional>

namespace Xiangqi {

inline constexpr int kColumns = 9;
inline constexpr int kRows = 10;
inline constexpr int kCells = kColumns * kRows;

// Row-major, row 0 at the top (Black's back row): index = row * 9 + column.
// 0 empty; Red (the first side, bottom) 1-7, Black (the second side, top) 8-14, by type in the
// order below.
using Cells = std::array<Cell, kCells>;

inline constexpr Side kRed = Side::First;
inline constexpr Side kBlack = Side::Second;

enum Type : int { General = 1, Advisor, Elephant, Horse, Chariot, Cannon, Soldier };

// The side a piece code belongs to; nothing for an empty point.
constexpr std::optional<Side> sideOf(int code)
{
    if (code == 0)
        return std::nullopt;
    return code <= 7 ? kRed : kBlack;
}
constexpr int typeOf(int code) { return code <= 7 ? code : code - 7; }
constexpr Cell codeOf(Side side, int type)
{
    return static_cast<Cell>(side == kRed ? type : type + 7);
}
constexpr int columnOf(int index) { return index % kColumns; }
constexpr int rowOf(int index) { return index / kColumns; }
constexpr int indexOf(int column, int row) { return row * kColumns + column; }

// A move from one point to another; every legal move of a side is one of these.
struct Move {
    int from = 0;
    int to = 0;
    bool operator==(const Move&) const = default;
};

// The position every game starts from.
Cells initialCells();

// The most destinations one piece can have (a chariot on an open board: 8 + 9).
inline constexpr int kMaxTargets = 17;

// Writes the pseudo-legal destinations of the piece on `from` to `out`, in generation order,
// and returns how many there are (0 for an empty point). `out` holds kMaxTargets entries.
int pseudoTargets(const Cells& cells, int from, std::int8_t* out);

// Is `side`'s general attacked? The general is the first of its code by index; a side
// without one is never in check. Facing generals on an open file count as check.
bool isChecked(const Cells& cells, Side side);
// The same with the general's point already known.
bool isAttacked(const Cells& cells, int generalAt, Side side);

// Would moving `from` to `to` leave the mover's own general in check? The board is changed
// and restored in place.
bool leavesInCheck(Cells& cells, int from, int to);

} // namespace Xiangqi
