// The Xiangqi player of level 4 ("超凡"): an alpha-beta search over the rules' own moves, deepened
// one ply at a time, with a quiescence search over captures, a transposition table, move
// ordering (the table's move, captures by value, killer moves, history), null-move pruning and
// late-move reductions. It stops at a depth, a node budget, a time budget or a raised flag,
// whichever comes first; without a time budget it is deterministic for a given seed.
#pragma once

#include <games/xiangqiboard.h>
#include <games/xiangqigame.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Xiangqi {

struct SearchLimits {
    int depth = 64; // the deepest iteration
    std::uint64_t nodes = 0; // a node budget; 0 for none
    int milliseconds = 0; // a time budget; 0 for none
    const std::atomic<bool>* stop = nullptr; // raised from outside to stop at once
    std::uint64_t seed = 0; // varies the choice between nearly equal moves; 0 for none
};

// What an iteration found, as engines report it.
struct SearchReport {
    int depth = 0;
    int score = 0; // centipawns for the side to move
    int mateIn = 0; // moves to mate: positive when the side to move mates, negative when mated
    std::uint64_t nodes = 0;
    int milliseconds = 0;
    std::vector<Move> pv;
};

struct SearchResult {
    std::optional<Move> best; // nothing when the side to move has no legal move
    SearchReport report; // of the last iteration that counts
};

class Searcher {
public:
    // The transposition table holds 2^tableBits entries of 16 bytes.
    explicit Searcher(int tableBits = 20);
    ~Searcher();

    // The best move for the side to move. `onIteration` hears about each finished iteration.
    SearchResult search(const XiangqiGame& game, const SearchLimits& limits,
        const std::function<void(const SearchReport&)>& onIteration = {});

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace Xiangqi
