#include "xiangqiperft.h"

#include <cstring>

namespace Xiangqi {
namespace {

    int generalOf(const Cells& cells, Side side)
    {
        const auto* at = static_cast<const Cell*>(
            std::memchr(cells.data(), codeOf(side, General), cells.size()));
        return at ? static_cast<int>(at - cells.data()) : -1;
    }

    bool halted(PerftLimit& limit)
    {
        if (limit.counted >= limit.maxNodes
            || (limit.stop && limit.stop->load(std::memory_order_relaxed)))
            limit.stopped = true;
        return limit.stopped;
    }

    // Made and unmade in place on one board; the general's point is carried along instead of
    // being looked up after every move. The limit is looked at before every move above the
    // leaves, so a count that ends on its own is never marked as stopped.
    std::uint64_t walk(Cells& cells, Side turn, int depth, PerftLimit& limit)
    {
        std::uint64_t nodes = 0;
        const int general = generalOf(cells, turn);
        std::int8_t targets[kMaxTargets];
        for (int from = 0; from < kCells; ++from) {
            const Cell moved = cells[from];
            if (sideOf(moved) != turn)
                continue;
            const int n = pseudoTargets(cells, from, targets);
            for (int k = 0; k < n; ++k) {
                if (depth > 1 && halted(limit))
                    return nodes;
                const int to = targets[k];
                const Cell captured = cells[to];
                cells[to] = moved;
                cells[from] = 0;
                const int g = from == general ? to : general;
                if (g < 0 || !isAttacked(cells, g, turn)) {
                    // Taking a general ends the game, so nothing follows it.
                    if (depth <= 1) {
                        ++nodes;
                        ++limit.counted;
                    } else if (captured == 0 || typeOf(captured) != General) {
                        nodes += walk(cells, other(turn), depth - 1, limit);
                    }
                }
                cells[from] = moved;
                cells[to] = captured;
            }
        }
        return nodes;
    }

} // namespace

std::uint64_t perft(const Cells& cells, Side turn, int depth, PerftLimit* limit)
{
    if (depth <= 0)
        return 1;
    PerftLimit none;
    Cells board = cells;
    return walk(board, turn, depth, limit ? *limit : none);
}

std::vector<DivideEntry> perftDivide(const Cells& cells, Side turn, int depth, PerftLimit* limit)
{
    PerftLimit none;
    PerftLimit& use = limit ? *limit : none;
    std::vector<DivideEntry> out;
    Cells board = cells;
    std::int8_t targets[kMaxTargets];
    for (int from = 0; from < kCells; ++from) {
        if (sideOf(board[from]) != turn)
            continue;
        const int n = pseudoTargets(board, from, targets);
        for (int k = 0; k < n; ++k) {
            const int to = targets[k];
            if (leavesInCheck(board, from, to))
                continue;
            if (depth > 1 && halted(use))
                return out;
            const Cell moved = board[from], captured = board[to];
            board[to] = moved;
            board[from] = 0;
            const bool ends = captured != 0 && typeOf(captured) == General;
            std::uint64_t nodes = 0;
            if (depth <= 1) {
                nodes = 1;
                ++use.counted;
            } else if (!ends) {
                nodes = walk(board, other(turn), depth - 1, use);
            }
            board[from] = moved;
            board[to] = captured;
            if (use.stopped)
                return out; // the root move cut short is left out
            out.push_back({ { from, to }, nodes });
        }
    }
    return out;
}

} // namespace Xiangqi
