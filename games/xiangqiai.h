// The Xiangqi computer player of levels 1-3: it looks one move ahead, scoring each legal move by
// what it takes, whether it lands in the enemy half and how close it lands to the centre file.
#pragma once

#include <games/random.h>
#include <games/xiangqigame.h>

#include <optional>
#include <vector>

namespace XiangqiAI {

struct ScoredMove {
    Xiangqi::Move move;
    int score;
    bool operator==(const ScoredMove&) const = default;
};

// Value of a piece by type: general 1000, advisor 30, elephant 30, horse 45, chariot 90,
// cannon 50, soldier 10; 0 for an empty point.
int pieceValue(int code);

// Score of moving a piece of `side` onto `to`: the value taken, +4 in the enemy half, and
// min(column, 8 - column) for closeness to the centre file.
int score(const Xiangqi::Cells& cells, Side side, int to);

// Every legal move of the side to move, by piece in index order and then in generation order.
std::vector<ScoredMove> scoredMoves(const XiangqiGame& game);

// The one-ply choice for the side to move: levels 3 and up pick uniformly among the three best
// by a stable sort (equal scores keep their order), lower levels uniformly among all. Nothing
// once the game is over or when no move exists.
std::optional<Xiangqi::Move> pick(const XiangqiGame& game, int level, Random& rng);

} // namespace XiangqiAI
