// Gomoku rules and the computer player: pure functions over a 15 x 15 board value.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

namespace GomokuAI {

inline constexpr int kSize = 15;
inline constexpr int kCells = kSize * kSize;

// Row-major, row 0 at the top: 0 empty, 1 black, 2 white; index = y * 15 + x.
using Board = std::array<std::int64_t, kCells>;

// Source of uniform choices for level 1. Tests inject a fixed or seeded one.
class Random {
public:
    virtual ~Random() = default;
    // A value in [0, bound), uniformly; bound is at least 1.
    virtual int below(int bound) = 0;
};

// The system's random source (std::random_device seeds a private generator).
class SystemRandom final : public Random {
public:
    SystemRandom();
    int below(int bound) override;

private:
    std::mt19937_64 m_engine;
};

// A reproducible source for tests and matches.
class SeededRandom final : public Random {
public:
    explicit SeededRandom(std::uint64_t seed);
    int below(int bound) override;

private:
    std::mt19937_64 m_engine;
};

// Does a stone of `color` at `index` complete five or more in a row? The stone is taken as
// placed; board[index] itself is never read. Returns the whole run sorted ascending, from the
// first direction that has one (horizontal, vertical, down-right, up-right). An index off the
// board or a colour other than 1 or 2 never completes a line.
std::optional<std::vector<int>> winLine(const Board& board, int index, int color);

// The points of `empties` that have a stone within two points in x and y, in the order of
// `empties` (each once).
std::vector<int> adjacent(const Board& board, const std::vector<int>& empties);

// Pattern value of a stone of `color` at `index`, summed over the four directions.
std::int64_t scorePoint(const Board& board, int index, int color);

// The computer's point for `color` (1 or 2) at `level`, or -1 when the board is full (or the
// colour is neither).
int pick(const Board& board, int color, int level, Random& rng);
// The same with the system's random source.
int pick(const Board& board, int color, int level);

} // namespace GomokuAI
