/*
 * Picks a random legal move in two steps: candidates() lists the empty points near stones, and
 * pick() draws from that list without repeats until the game accepts one. A full board gives an
 * empty list, so pick() passes without a draw.
 */
#include "goai.h"

#include <algorithm>
#include <utility>

namespace GoAI {

std::vector<int> candidates(const GoGame::Board& cells)
{
    constexpr int n = GoGame::kSize;
    std::vector<int> out;
    out.reserve(GoGame::kCells);
    for (int p = 0; p < GoGame::kCells; ++p) {
        if (cells[p] != 0)
            continue;
        const int row = p / n, column = p % n;
        bool near = false;
        for (int dr = -1; dr <= 1 && !near; ++dr) {
            for (int dc = -1; dc <= 1 && !near; ++dc) {
                const int r = row + dr, c = column + dc;
                near = (dr != 0 || dc != 0) && r >= 0 && r < n && c >= 0 && c < n
                    && cells[r * n + c] != 0;
            }
        }
        if (near)
            out.push_back(p);
    }
    // The list stays empty only when the board is bare or full.
    if (!out.empty())
        return out;
    for (int p = 0; p < GoGame::kCells; ++p) {
        if (cells[p] == 0)
            out.push_back(p);
    }
    return out;
}

Point pick(const GoGame& game, Side side, Random& rng)
{
    std::vector<int> points = candidates(game.cells());
    const int count = static_cast<int>(points.size());
    const int tries = std::min(kTries, count);
    // Only the first `tries` places of a uniform shuffle are ever looked at, so the shuffle
    // stops there (Fisher-Yates from the front).
    for (int i = 0; i < tries; ++i) {
        // Drawing from place i onwards keeps refused points, already swapped to the front, out of
        // later draws.
        std::swap(points[i], points[i + rng.below(count - i)]);
        if (game.isLegal(side, Point(points[i])))
            return Point(points[i]);
    }
    return Point::pass();
}

} // namespace GoAI
