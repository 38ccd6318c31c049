// Gomoku rules and the computer player: pure functions over a 15 x 15 board value.
#pragma once

#include <games/random.h>
#include <games/vocabulary.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace GomokuAI {

inline constexpr int kSize = 15;
inline constexpr int kCells = kSize * kSize;

// Row-major, row 0 at the top: 0 empty, 1 black, 2 white; index = y * 15 + x.
using Board = std::array<Cell, kCells>;

// Does a stone of `side` at `index` complete five or more in a row? The stone is taken as
// placed; board[index] itself is never read. Returns the whole run sorted ascending, from the
// first direction that has one (horizontal, vertical, down-right, up-right). An index off the
// board never completes a line.
std::optional<std::vector<int>> winLine(const Board& board, int index, Side side);

// The points of `empties` that have a stone within two points in x and y, in the order of
// `empties` (each once).
std::vector<int> adjacent(const Board& board, const std::vector<int>& empties);

// Pattern value of a stone of `side` at `index`, summed over the four directions.
std::int64_t scorePoint(const Board& board, int index, Side side);

// The computer's point for `side` at `level`, or none when the board is full.
Point pick(const Board& board, Side side, int level, Random& rng);
// The same with the system's random source.
Point pick(const Board& board, Side side, int level);

} // namespace GomokuAI
