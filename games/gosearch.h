// The Go player of level 4 ("超凡"): a Monte-Carlo tree search. Each simulation walks the tree
// by the moves' results mixed with their all-moves-as-first (RAVE) results and a little prior
// knowledge, then plays the game out with a quick policy (answer ataris, take what can be
// taken, never fill an own eye) and counts it as GoGame does. It stops at a playout budget, a
// time budget or a raised flag; without a time budget it is deterministic for a given seed.
#pragma once

#include <games/gogame.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace GoSearch {

struct Limits {
    std::uint64_t playouts = 0; // a playout budget; 0 for none
    int milliseconds = 0; // a time budget; 0 for none
    const std::atomic<bool>* stop = nullptr; // raised from outside to stop at once
    std::uint64_t seed = 1;
    double komi = 0; // White's points added to the count (the page counts none)
};

struct Result {
    Point move = Point::pass(); // a stone or a pass
    double winRate = 0.5; // of the move, for the side to move
    std::uint64_t playouts = 0;
    int milliseconds = 0;
};

class Searcher {
public:
    Searcher();
    ~Searcher();
    // The move for the side to move of `game`; always one GoGame accepts.
    Result search(const GoGame& game, const Limits& limits);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace GoSearch
