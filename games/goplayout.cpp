#include "goplayout.h"

#include <games/gopatterns.h>

namespace GoFast {
namespace {

    // The only liberty of the enemy group at `q` when it can be taken, else -1.
    int captureAt(const Board& board, int q)
    {
        return board.inAtari(q) ? board.lastLiberty(q) : -1;
    }

    bool hasFriend(const Board& board, int p)
    {
        for (int k = 0; k < 4; ++k) {
            if (board.at(neighbour(p, k)) == board.toMove())
                return true;
        }
        return false;
    }

} // namespace

int localAnswer(const Board& board, Rng& rng)
{
    const int last = board.lastMove();
    if (last <= 0 || board.at(last) == Empty)
        return -1;
    const int me = board.toMove();
    int candidates[16];
    int count = 0;
    // 1. The stone just played, or an enemy group next to it, can be taken.
    if (const int p = captureAt(board, last); p > 0 && board.isLegal(p))
        candidates[count++] = p;
    // 2. An own group next to it was put in atari: take an enemy group that holds it, or run
    // when running gives it air.
    for (int k = 0; k < 4; ++k) {
        const int q = neighbour(last, k);
        if (board.at(q) != me || !board.inAtari(q))
            continue;
        const int run = board.lastLiberty(q);
        if (board.isLegal(run) && !board.isSelfAtari(run))
            candidates[count++] = run;
        // The stones around the group that are themselves in atari.
        int p = q;
        int guard = 0;
        do {
            for (int j = 0; j < 4 && count < 15; ++j) {
                const int r = neighbour(p, j);
                if (board.at(r) == 3 - me) {
                    const int take = captureAt(board, r);
                    if (take > 0 && board.isLegal(take))
                        candidates[count++] = take;
                }
            }
            p = board.nextStone(p);
        } while (p != q && ++guard < 8);
        if (count >= 15)
            break;
    }
    return count == 0 ? -1 : candidates[rng.below(count)];
}

int shapeAnswer(const Board& board, Rng& rng)
{
    const int last = board.lastMove();
    if (last <= 0)
        return -1;
    int candidates[8];
    int count = 0;
    for (const int d :
        { -kStride - 1, -kStride, -kStride + 1, -1, 1, kStride - 1, kStride, kStride + 1 }) {
        const int p = last + d;
        if (board.at(p) == Empty && goodShape(board, p) && board.isLegal(p)
            && !board.isSelfAtari(p))
            candidates[count++] = p;
    }
    return count == 0 ? -1 : candidates[rng.below(count)];
}

int playoutMove(const Board& board, Rng& rng)
{
    if (const int local = localAnswer(board, rng); local > 0)
        return local;
    if (const int shape = shapeAnswer(board, rng); shape > 0)
        return shape;
    // A random point from a random start: legal, not an own eye, and (unless nothing else is
    // left) no self-atari.
    const int n = board.empties();
    if (n == 0)
        return kPass;
    const int start = rng.below(n);
    int fallback = kPass;
    for (int k = 0; k < n; ++k) {
        const int p = board.emptyAt((start + k) % n);
        if (!board.isLegal(p) || board.isOwnEye(p))
            continue;
        // A lone stone thrown in can kill (it shrinks an eye); a group thrown in rarely can.
        if (board.isSelfAtari(p) && (hasFriend(board, p) || rng.below(3) != 0)) {
            if (fallback == kPass)
                fallback = p;
            continue;
        }
        return p;
    }
    return fallback;
}

int playOut(Board& board, Rng& rng, std::uint8_t* firstColour)
{
    constexpr int kMaxMoves = kSize * kSize * 3;
    for (int moves = 0; moves < kMaxMoves && board.passes() < 2; ++moves) {
        const int p = playoutMove(board, rng);
        if (p != kPass && firstColour[p] == 0)
            firstColour[p] = static_cast<std::uint8_t>(board.toMove());
        board.play(p);
    }
    return board.areaMargin();
}

} // namespace GoFast
