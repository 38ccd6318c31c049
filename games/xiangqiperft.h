// Perft: the number of legal move sequences of a given length, the standard check of a move
// generator against published counts (from the initial position: 44, 1920, 79666, 3290240).
#pragma once

#include <games/xiangqirules.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace Xiangqi {

// Where a count may stop early: after `maxNodes` leaves, or once `stop` rises. `stopped` says
// whether it did; the count so far is then incomplete.
struct PerftLimit {
    std::uint64_t maxNodes = UINT64_MAX;
    const std::atomic<bool>* stop = nullptr;
    std::uint64_t counted = 0;
    bool stopped = false;
};

// Leaf count of the legal-move tree `depth` plies deep from `cells` with `turn` to move;
// 1 for depth 0. A side without a legal move has no continuations.
std::uint64_t perft(const Cells& cells, Side turn, int depth, PerftLimit* limit = nullptr);

struct DivideEntry {
    Move move;
    std::uint64_t nodes;
};
// The same split by root move, in generation order (depth at least 1). Stopped early, it holds
// the root moves counted in full.
std::vector<DivideEntry> perftDivide(
    const Cells& cells, Side turn, int depth, PerftLimit* limit = nullptr);

} // namespace Xiangqi
