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

    // Made and unmade in place on one board; the general's point is carried along instead of
    // being looked up after every move.
    std::uint64_t walk(Cells& cells, Side turn, int depth)
    {
        std::uint64_t nodes = 0;
        const int general = generalOf(cells, turn);
        std::int8_t targets[kMaxTargets];
        for (int from = 0; from < kCells; ++from) {
            const std::int8_t moved = cells[from];
            if (sideOf(moved) != turn)
                continue;
            const int n = pseudoTargets(cells, from, targets);
            for (int k = 0; k < n; ++k) {
                const int to = targets[k];
                const std::int8_t captured = cells[to];
                cells[to] = moved;
                cells[from] = 0;
                const int g = from == general ? to : general;
                if (g < 0 || !isAttacked(cells, g, turn)) {
                    // Taking a general ends the game, so nothing follows it.
                    if (depth <= 1)
                        ++nodes;
                    else if (captured == 0 || typeOf(captured) != General)
                        nodes += walk(cells, other(turn), depth - 1);
                }
                cells[from] = moved;
                cells[to] = captured;
            }
        }
        return nodes;
    }

} // namespace

std::uint64_t perft(const Cells& cells, Side turn, int depth)
{
    if (depth <= 0)
        return 1;
    Cells board = cells;
    return walk(board, turn, depth);
}

std::vector<DivideEntry> perftDivide(const Cells& cells, Side turn, int depth)
{
    std::vector<DivideEntry> out;
    Cells board = cells;
    const Side side = turn;
    std::int8_t targets[kMaxTargets];
    for (int from = 0; from < kCells; ++from) {
        if (sideOf(board[from]) != side)
            continue;
        const int n = pseudoTargets(board, from, targets);
        for (int k = 0; k < n; ++k) {
            const int to = targets[k];
            if (leavesInCheck(board, from, to))
                continue;
            const std::int8_t moved = board[from], captured = board[to];
            board[to] = moved;
            board[from] = 0;
            const bool ends = captured != 0 && typeOf(captured) == General;
            out.push_back(
                { { from, to }, ends && depth > 1 ? 0 : perft(board, other(side), depth - 1) });
            board[from] = moved;
            board[to] = captured;
        }
    }
    return out;
}

} // namespace Xiangqi
