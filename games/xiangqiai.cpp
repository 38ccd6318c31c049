#include "xiangqiai.h"

#include <algorithm>

using namespace Xiangqi;

namespace XiangqiAI {

int pieceValue(int code)
{
    static constexpr int kValues[8] = { 0, 1000, 30, 30, 45, 90, 50, 10 };
    return code <= 0 || code > 14 ? 0 : kValues[typeOf(code)];
}

int score(const Cells& cells, Side side, int to)
{
    const bool enemyHalf = side == kRed ? to < 45 : to >= 45;
    const int column = columnOf(to);
    return pieceValue(cells[to]) + (enemyHalf ? 4 : 0) + std::min(column, 8 - column);
}

std::vector<ScoredMove> scoredMoves(const XiangqiGame& game)
{
    std::vector<ScoredMove> moves;
    const Side side = game.turn();
    for (int from = 0; from < kCells; ++from) {
        if (sideOf(game.at(from)) != side)
            continue;
        for (const int to : game.legalMoves(from))
            moves.push_back({ { from, to }, score(game.cells(), side, to) });
    }
    return moves;
}

std::optional<Move> pick(const XiangqiGame& game, int level, Random& rng)
{
    if (game.over())
        return std::nullopt;
    std::vector<ScoredMove> moves = scoredMoves(game);
    if (moves.empty())
        return std::nullopt;
    // 1. Levels 1 and 2: any legal move.
    if (level < 3)
        return moves[rng.below(static_cast<int>(moves.size()))].move;
    // 2. Levels 3 and 4: one of the three best; the stable sort keeps the generation order
    // among equals, so the same position and random draw always give the same move.
    std::stable_sort(moves.begin(), moves.end(),
        [](const ScoredMove& a, const ScoredMove& b) { return a.score > b.score; });
    const int top = std::min<int>(3, static_cast<int>(moves.size()));
    return moves[rng.below(top)].move;
}

} // namespace XiangqiAI
