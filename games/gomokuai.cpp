#include "gomokuai.h"

#include <algorithm>
#include <limits>

namespace GomokuAI {

namespace {

    struct Step {
        int dx;
        int dy;
    };

    // The order matters: it decides which line winLine reports when a stone completes two.
    constexpr std::array<Step, 4> kDirections { { { 1, 0 }, { 0, 1 }, { 1, 1 }, { 1, -1 } } };

    constexpr bool onBoard(int x, int y) { return x >= 0 && x < kSize && y >= 0 && y < kSize; }
    constexpr bool validIndex(int index) { return index >= 0 && index < kCells; }

    // Stones of `color` in a row starting next to (x, y) and walking by (dx, dy).
    // `end` receives the state of the first point past the run: -1 off the board, else its cell.
    int walk(const Board& board, int x, int y, int dx, int dy, Cell color, int& end)
    {
        int count = 0;
        x += dx;
        y += dy;
        while (onBoard(x, y) && board[y * kSize + x] == color) {
            ++count;
            x += dx;
            y += dy;
        }
        end = onBoard(x, y) ? board[y * kSize + x] : -1;
        return count;
    }

    // Allocation-free form of winLine for the move chooser's many trials.
    bool completesFive(const Board& board, int index, Side side)
    {
        const Cell color = stoneOf(side);
        const int x = index % kSize;
        const int y = index / kSize;
        int end = 0;
        for (const Step& d : kDirections) {
            const int run = 1 + walk(board, x, y, d.dx, d.dy, color, end)
                + walk(board, x, y, -d.dx, -d.dy, color, end);
            if (run >= 5)
                return true;
        }
        return false;
    }

    constexpr std::int64_t kFive = 10'000'000;
    // [run length 1..4][open ends 0..2]
    constexpr std::int64_t kPatternValue[4][3] = {
        { 0, 30, 120 },
        { 0, 200, 1'200 },
        { 0, 4'000, 30'000 },
        { 0, 120'000, 1'000'000 },
    };

} // namespace

std::optional<std::vector<int>> winLine(const Board& board, int index, Side side)
{
    if (!validIndex(index))
        return std::nullopt;
    const Cell color = stoneOf(side);
    const int x0 = index % kSize;
    const int y0 = index / kSize;
    for (const Step& d : kDirections) {
        std::vector<int> line { index };
        for (const int sign : { 1, -1 }) {
            int x = x0 + d.dx * sign;
            int y = y0 + d.dy * sign;
            while (onBoard(x, y) && board[y * kSize + x] == color) {
                line.push_back(y * kSize + x);
                x += d.dx * sign;
                y += d.dy * sign;
            }
        }
        if (line.size() >= 5) {
            std::sort(line.begin(), line.end());
            return line;
        }
    }
    return std::nullopt;
}

std::vector<int> adjacent(const Board& board, const std::vector<int>& empties)
{
    std::vector<int> result;
    std::array<bool, kCells> seen {};
    for (const int p : empties) {
        if (!validIndex(p) || seen[p])
            continue;
        const int x = p % kSize;
        const int y = p / kSize;
        bool near = false;
        for (int dy = -2; dy <= 2 && !near; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                if ((dx == 0 && dy == 0) || !onBoard(x + dx, y + dy))
                    continue;
                if (board[(y + dy) * kSize + x + dx] != 0) {
                    near = true;
                    break;
                }
            }
        }
        if (near) {
            seen[p] = true;
            result.push_back(p);
        }
    }
    return result;
}

std::int64_t scorePoint(const Board& board, int index, Side side)
{
    if (!validIndex(index))
        return 0;
    const Cell color = stoneOf(side);
    const int x = index % kSize;
    const int y = index / kSize;
    std::int64_t total = 0;
    for (const Step& d : kDirections) {
        int endForward = 0;
        int endBackward = 0;
        const int run = 1 + walk(board, x, y, d.dx, d.dy, color, endForward)
            + walk(board, x, y, -d.dx, -d.dy, color, endBackward);
        if (run >= 5) {
            total += kFive;
            continue;
        }
        const int open = (endForward == 0 ? 1 : 0) + (endBackward == 0 ? 1 : 0);
        total += kPatternValue[run - 1][open];
    }
    return total;
}

Point pick(const Board& board, Side side, int level, Random& rng)
{
    const Side opp = other(side);
    std::vector<int> empties;
    empties.reserve(kCells);
    for (int i = 0; i < kCells; ++i) {
        if (board[i] == 0)
            empties.push_back(i);
    }
    if (empties.empty())
        return Point::none();

    // 1. Win now. winLine never reads the point itself, so no copy with the stone is needed.
    for (const int p : empties) {
        if (completesFive(board, p, side))
            return Point(p);
    }
    // 2. Block the opponent's five, lowest index first.
    for (const int p : empties) {
        if (completesFive(board, p, opp))
            return Point(p);
    }
    // 3. The easiest level plays anywhere.
    if (level <= 1)
        return Point(
            empties[static_cast<std::size_t>(rng.below(static_cast<int>(empties.size())))]);

    std::vector<int> candidates = adjacent(board, empties);
    if (candidates.empty())
        candidates = std::move(empties);

    // 4. Own chances count in full, the opponent's nine tenths; the first strictly best wins.
    int best = candidates.front();
    std::int64_t bestValue = std::numeric_limits<std::int64_t>::min();
    for (const int p : candidates) {
        const std::int64_t value
            = scorePoint(board, p, side) + (scorePoint(board, p, opp) * 9) / 10;
        if (value > bestValue) {
            bestValue = value;
            best = p;
        }
    }
    return Point(best);
}

Point pick(const Board& board, Side side, int level)
{
    thread_local SystemRandom rng;
    return pick(board, side, level, rng);
}

} // namespace GomokuAI
