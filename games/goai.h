// The Go computer player: a legal point next to the stones already on the board, chosen at
// random, or a pass. It neither reads captures nor guards its groups.
#pragma once

#include <games/gogame.h>
#include <games/random.h>

#include <vector>

namespace GoAI {

// How many shuffled candidates are tried before the computer passes.
inline constexpr int kTries = 30;

// Empty points, in index order, with a stone among their eight surrounding points; every
// empty point when the board is empty.
std::vector<int> candidates(const GoGame::Board& cells);

// The computer's point for `side`, or a pass: the first of kTries uniformly shuffled
// candidates that the game accepts.
Point pick(const GoGame& game, Side side, Random& rng);

} // namespace GoAI
