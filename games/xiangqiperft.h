// Perft: the number of legal move sequences of a given length, the standard check of a move
// generator against published counts (from the initial position: 44, 1920, 79666, 3290240).
#pragma once

#include <games/xiangqirules.h>

#include <cstdint>
#include <vector>

namespace Xiangqi {

// Leaf count of the legal-move tree `depth` plies deep from `cells` with `turn` to move;
// 1 for depth 0. A side without a legal move has no continuations.
std::uint64_t perft(const Cells& cells, Side turn, int depth);

struct DivideEntry {
    Move move;
    std::uint64_t nodes;
};
// The same split by root move, in generation order (depth at least 1).
std::vector<DivideEntry> perftDivide(const Cells& cells, Side turn, int depth);

} // namespace Xiangqi
