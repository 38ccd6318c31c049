#include "gosearch.h"

#include <games/goboardfast.h>
#include <games/gopatterns.h>
#include <games/goplayout.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

using namespace GoFast;

namespace GoSearch {
namespace {

    // Children are made when a node has been walked through this often.
    constexpr int kExpandAt = 4;
    // How long RAVE results outweigh a move's own (in its own visits).
    constexpr float kRaveEquivalence = 800;
    constexpr std::size_t kMaxNodes = 1 << 21;

    struct Node {
        std::int32_t firstChild = -1;
        std::int16_t move = kPass; // the move into this node
        std::int16_t children = 0;
        std::int32_t count = 0; // simulations through the node
        float visits = 0; // the same with the prior's visits
        float wins = 0; // for the side that made `move`
        float raveVisits = 0;
        float raveWins = 0;
    };

    int distanceToEdge(int point)
    {
        const int r = point / kStride - 1, c = point % kStride - 1;
        return std::min(std::min(r, c), std::min(kSize - 1 - r, kSize - 1 - c));
    }

    // Stones of either colour within Manhattan distance 2.
    bool stonesNear(const Board& board, int p)
    {
        for (int dr = -2; dr <= 2; ++dr) {
            for (int dc = -2 + std::abs(dr); dc <= 2 - std::abs(dr); ++dc) {
                const int q = p + dr * kStride + dc;
                if (q > 0 && q < kPoints && (board.at(q) == Black || board.at(q) == White))
                    return true;
            }
        }
        return false;
    }

} // namespace

struct Searcher::State {
    std::vector<Node> nodes;
    Rng rng { 1 };
    std::uint8_t firstColour[kPoints] {};

    // Prior knowledge: (visits, wins) a new child starts with.
    void prior(const Board& board, int move, Node& child)
    {
        float n = 10, w = 5; // even, to begin with
        if (move == kPass) {
            child.visits = n;
            child.wins = w;
            return;
        }
        const int me = board.toMove(), enemy = 3 - me;
        bool capture = false, rescue = false;
        for (int k = 0; k < 4; ++k) {
            const int q = neighbour(move, k);
            if (board.at(q) == enemy && board.inAtari(q))
                capture = true;
            if (board.at(q) == me && board.inAtari(q))
                rescue = true;
        }
        if (capture) {
            n += 20;
            w += 18;
        }
        if (rescue && !board.isSelfAtari(move)) {
            n += 20;
            w += 15;
        }
        if (board.isSelfAtari(move)) {
            n += 20;
            w += 2;
        }
        const bool near = stonesNear(board, move);
        const int edge = distanceToEdge(move);
        if (!near) {
            // Open areas: the third and fourth lines first, the edge last.
            if (edge <= 1) {
                n += 20;
                w += edge == 0 ? 2 : 6;
            } else if (edge <= 3) {
                n += 10;
                w += 7;
            }
        }
        if (goodShape(board, move)) {
            n += 10;
            w += 8;
        }
        const int last = board.lastMove();
        if (last > 0
            && std::abs(last / kStride - move / kStride) + std::abs(last % kStride - move % kStride)
                <= 2) {
            n += 10;
            w += 6;
        }
        child.visits = n;
        child.wins = w;
    }

    void expand(int index, const Board& board, bool allowPass)
    {
        if (nodes.size() + kSize * kSize + 1 >= kMaxNodes)
            return;
        const int first = static_cast<int>(nodes.size());
        for (int k = 0; k < board.empties(); ++k) {
            const int p = board.emptyAt(k);
            if (!board.isLegal(p) || board.isOwnEye(p))
                continue;
            Node child;
            child.move = static_cast<std::int16_t>(p);
            prior(board, p, child);
            nodes.push_back(child);
        }
        if (allowPass || static_cast<int>(nodes.size()) == first) {
            Node child;
            prior(board, kPass, child);
            nodes.push_back(child);
        }
        nodes[index].firstChild = first;
        nodes[index].children = static_cast<std::int16_t>(nodes.size() - first);
    }

    int select(const Node& parent) const
    {
        int best = parent.firstChild;
        float bestValue = -1;
        for (int c = parent.firstChild; c < parent.firstChild + parent.children; ++c) {
            const Node& child = nodes[c];
            const float q = child.wins / child.visits;
            float value = q;
            if (child.raveVisits > 0) {
                const float beta
                    = std::sqrt(kRaveEquivalence / (3 * child.visits + kRaveEquivalence));
                value = (1 - beta) * q + beta * (child.raveWins / child.raveVisits);
            }
            if (value > bestValue) {
                bestValue = value;
                best = c;
            }
        }
        return best;
    }

    // One simulation from the root; returns Black's margin less komi.
    void simulate(const Board& root, double komi, bool passAtRoot)
    {
        Board board = root;
        int path[kSize * kSize * 3];
        int colours[kSize * kSize * 3];
        int depth = 0;
        int index = 0;
        path[depth++] = 0;
        while (nodes[index].children > 0 && board.passes() < 2) {
            const int child = select(nodes[index]);
            colours[depth - 1] = board.toMove();
            board.play(nodes[child].move);
            index = child;
            path[depth++] = child;
        }
        if (board.passes() < 2 && nodes[index].count >= kExpandAt) {
            // A pass is offered where the game can end: after a pass, or at the root.
            expand(index, board, board.lastMove() == kPass || (index == 0 && passAtRoot));
            if (nodes[index].children > 0) {
                const int child = select(nodes[index]);
                colours[depth - 1] = board.toMove();
                board.play(nodes[child].move);
                index = child;
                path[depth++] = child;
            }
        }
        std::memset(firstColour, 0, sizeof firstColour);
        const double margin = playOut(board, rng, firstColour) - komi;
        const float blackResult = margin > 0 ? 1.0f : margin < 0 ? 0.0f : 0.5f;
        // Walk back up: each node's move was made by the colour to move at its parent.
        for (int d = depth - 1; d >= 1; --d) {
            const int mover = colours[d - 1];
            Node& node = nodes[path[d]];
            node.count += 1;
            node.visits += 1;
            node.wins += mover == Black ? blackResult : 1 - blackResult;
            const int move = node.move;
            if (move != kPass)
                firstColour[move] = static_cast<std::uint8_t>(mover);
            // Siblings whose point the mover played first later on share the result.
            const Node& parent = nodes[path[d - 1]];
            for (int c = parent.firstChild; c < parent.firstChild + parent.children; ++c) {
                Node& sibling = nodes[c];
                if (sibling.move != kPass && firstColour[sibling.move] == mover) {
                    sibling.raveVisits += 1;
                    sibling.raveWins += mover == Black ? blackResult : 1 - blackResult;
                }
            }
        }
        nodes[0].count += 1;
        nodes[0].visits += 1;
    }
};

Searcher::Searcher()
    : m_state(std::make_unique<State>())
{
}

Searcher::~Searcher() = default;

Result Searcher::search(const GoGame& game, const Limits& limits)
{
    State& s = *m_state;
    const auto started = std::chrono::steady_clock::now();
    const auto elapsed = [&] {
        return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - started)
                                    .count());
    };
    s.rng = Rng(limits.seed * 0x9e3779b97f4a7c15ULL + 1);
    s.nodes.clear();
    s.nodes.reserve(1 << 16);
    const Board root(game);
    s.nodes.push_back(Node {});
    // The root: pass is among the choices when the opponent passed or the count is near.
    s.expand(0, root, true);

    Result result;
    // After the opponent's pass a pass ends the game: when the board as it stands is won,
    // that is the move.
    const double margin = root.areaMargin() - limits.komi;
    if (game.passes() == 1 && (root.toMove() == Black ? margin > 0 : margin < 0)) {
        result.winRate = 1;
        result.milliseconds = elapsed();
        return result;
    }
    std::uint64_t playouts = 0;
    while (true) {
        if (limits.playouts != 0 && playouts >= limits.playouts)
            break;
        // A playout is a few hundred moves: reading the clock before each one costs nothing
        // beside it, and keeps the overshoot to one playout even in a slow build.
        if ((limits.stop && limits.stop->load(std::memory_order_relaxed))
            || (limits.milliseconds > 0 && elapsed() >= limits.milliseconds))
            break;
        s.simulate(root, limits.komi, true);
        ++playouts;
    }
    // The most visited move that GoGame accepts.
    const Node& top = s.nodes[0];
    int best = -1;
    for (int c = top.firstChild; c < top.firstChild + top.children; ++c) {
        const Node& child = s.nodes[c];
        const Point move = child.move == kPass ? Point::pass() : Point(indexOf(child.move));
        if (!game.isLegal(game.turn(), move))
            continue;
        if (best < 0 || child.count > s.nodes[best].count)
            best = c;
    }
    if (best >= 0) {
        const Node& chosen = s.nodes[best];
        result.move = chosen.move == kPass ? Point::pass() : Point(indexOf(chosen.move));
        result.winRate = chosen.wins / chosen.visits;
    }
    result.playouts = playouts;
    result.milliseconds = elapsed();
    return result;
}

} // namespace GoSearch
