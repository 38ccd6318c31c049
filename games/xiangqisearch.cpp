#include "xiangqisearch.h"

#include <games/xiangqitable.h>

#include <algorithm>
#include <cstring>

namespace Xiangqi {
namespace {

    constexpr int kMate = 30000;
    constexpr int kMateBound = kMate - 500; // scores beyond are mates
    constexpr int kInfinity = 32000;
    constexpr int kMaxPly = 96;
    // Repeating a position with checks on every move of one's own loses; otherwise it is even.
    constexpr int kPerpetual = 5000;
    constexpr int kVictim[8] = { 0, 5000, 200, 200, 400, 900, 450, 100 };

    int victimValue(Cell code) { return code == 0 ? 0 : kVictim[typeOf(code)]; }

    std::uint64_t mix(std::uint64_t z)
    {
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

} // namespace

struct Searcher::State {
    explicit State(int bits)
        : table(bits)
    {
    }

    TranspositionTable table;
    const SearchLimits* limits = nullptr;
    std::chrono::steady_clock::time_point started;
    std::uint64_t nodes = 0;
    bool stopped = false;
    int rootScore = 0; // of the best root move so far in this iteration
    std::unique_ptr<SearchBoard> board;
    // Keys of the game so far and of the path searched, with whether each position's move gave
    // check and whether it was a capture (before which nothing can repeat).
    std::vector<std::uint64_t> keys;
    std::vector<char> checks;
    std::vector<char> captures;
    Move killers[kMaxPly][2] {};
    int history[kCells][kCells] {};
    Move pv[kMaxPly + 1][kMaxPly + 1] {};
    int pvLength[kMaxPly + 1] {};

    int elapsed() const
    {
        return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - started)
                                    .count());
    }

    bool outOfBudget()
    {
        if (stopped)
            return true;
        if (limits->nodes != 0 && nodes >= limits->nodes)
            stopped = true;
        else if ((nodes & 1023) == 0) {
            if ((limits->stop && limits->stop->load(std::memory_order_relaxed))
                || (limits->milliseconds > 0 && elapsed() >= limits->milliseconds))
                stopped = true;
        }
        return stopped;
    }

    int evaluate() const
    {
        int value = board->evaluate();
        if (limits->seed != 0)
            value += static_cast<int>(mix(board->key() ^ limits->seed) % 7) - 3;
        return value;
    }

    void push(bool check, bool capture)
    {
        keys.push_back(board->key());
        checks.push_back(check);
        captures.push_back(capture);
    }
    void pop()
    {
        keys.pop_back();
        checks.pop_back();
        captures.pop_back();
    }

    // The value of the position on top of the stack when it repeats one before it, from the
    // side to move's view; nothing when it does not repeat.
    std::optional<int> repetition() const
    {
        const int n = static_cast<int>(keys.size()) - 1;
        for (int i = n - 2; i >= 0; i -= 2) {
            if (captures[i + 1] || captures[i + 2])
                return std::nullopt;
            if (keys[i] != keys[n])
                continue;
            // Moves into positions n, n-2, ... were the opponent's; n-1, n-3, ... ours.
            bool theyChecked = true, weChecked = true;
            for (int k = n; k > i; --k)
                (((n - k) % 2 == 0) ? theyChecked : weChecked) &= checks[k] != 0;
            if (theyChecked && !weChecked)
                return kPerpetual;
            if (weChecked && !theyChecked)
                return -kPerpetual;
            return 0;
        }
        return std::nullopt;
    }

    void order(const MoveList& list, int* scores, Move ttMove, int ply) const
    {
        for (int k = 0; k < list.size; ++k) {
            const Move m = list.moves[k];
            const Cell victim = board->at(m.to);
            if (m == ttMove)
                scores[k] = 1 << 30;
            else if (victim != 0)
                scores[k]
                    = (1 << 28) + victimValue(victim) * 8 - victimValue(board->at(m.from)) / 8;
            else if (m == killers[ply][0])
                scores[k] = (1 << 27) + 1;
            else if (m == killers[ply][1])
                scores[k] = 1 << 27;
            else
                scores[k] = history[m.from][m.to];
        }
    }

    static Move next(MoveList& list, int* scores, int k)
    {
        int best = k;
        for (int j = k + 1; j < list.size; ++j) {
            if (scores[j] > scores[best])
                best = j;
        }
        std::swap(list.moves[k], list.moves[best]);
        std::swap(scores[k], scores[best]);
        return list.moves[k];
    }

    void ageHistory(Move m, int depth)
    {
        // Halved now and then, so that it never outgrows the killers' ranks.
        if ((history[m.from][m.to] += depth * depth) > (1 << 24)) {
            for (auto& row : history) {
                for (int& h : row)
                    h /= 2;
            }
        }
    }

    int quiesce(int alpha, int beta, int ply);
    int search(int depth, int alpha, int beta, int ply, bool nullAllowed);
};

int Searcher::State::quiesce(int alpha, int beta, int ply)
{
    ++nodes;
    if (outOfBudget())
        return 0;
    pvLength[ply] = ply;
    const bool inCheck = board->inCheck();
    if (ply >= kMaxPly)
        return evaluate();
    int best = -kMate + ply;
    int standPat = 0;
    if (!inCheck) {
        standPat = evaluate();
        if (standPat >= beta)
            return standPat;
        alpha = std::max(alpha, standPat);
        best = standPat;
    }
    MoveList list;
    board->generate(list, !inCheck);
    int scores[MoveList::kCapacity];
    order(list, scores, {}, ply);
    for (int k = 0; k < list.size; ++k) {
        const Move m = next(list, scores, k);
        // Delta pruning: even the piece taken could not lift the score to alpha.
        if (!inCheck && standPat + victimValue(board->at(m.to)) + 200 < alpha)
            continue;
        SearchBoard::Undo undo;
        if (!board->make(m, undo))
            continue;
        const int score = -quiesce(-beta, -alpha, ply + 1);
        board->unmake(undo);
        if (stopped)
            return 0;
        if (score > best) {
            best = score;
            if (score > alpha) {
                alpha = score;
                if (score >= beta)
                    break;
            }
        }
    }
    return best;
}

int Searcher::State::search(int depth, int alpha, int beta, int ply, bool nullAllowed)
{
    pvLength[ply] = ply;
    if (ply > 0) {
        if (const auto repeated = repetition())
            return *repeated;
        // A mate found already is shorter than any to be found here.
        alpha = std::max(alpha, -kMate + ply);
        beta = std::min(beta, kMate - ply - 1);
        if (alpha >= beta)
            return alpha;
    }
    const bool inCheck = board->inCheck();
    if (inCheck)
        ++depth; // a check is answered one ply deeper
    if (depth <= 0 || ply >= kMaxPly)
        return quiesce(alpha, beta, ply);
    ++nodes;
    if (outOfBudget())
        return 0;

    const bool pvNode = beta - alpha > 1;
    const TranspositionTable::Entry* entry = table.probe(board->key());
    Move ttMove {};
    if (entry) {
        ttMove = entry->move();
        const int score = entry->score(ply);
        if (ply > 0 && !pvNode && entry->depth >= depth
            && (entry->bound == Bound::Exact || (entry->bound == Bound::Lower && score >= beta)
                || (entry->bound == Bound::Upper && score <= alpha)))
            return score;
    }

    const int staticEval = inCheck ? -kMate : evaluate();
    if (!pvNode && !inCheck) {
        // Reverse futility: far above beta with little depth left.
        if (depth <= 3 && staticEval - 120 * depth >= beta)
            return staticEval;
        // Null move: give the turn away; if that is still good enough, so is a real move.
        if (nullAllowed && depth >= 3 && staticEval >= beta && board->hasOfficers()) {
            const int reduction = 3 + depth / 6;
            board->makeNull();
            push(false, true); // nothing repeats across a move given away
            const int score = -search(depth - 1 - reduction, -beta, -beta + 1, ply + 1, false);
            pop();
            board->unmakeNull();
            if (stopped)
                return 0;
            if (score >= beta)
                return score >= kMateBound ? beta : score;
        }
    }

    MoveList list;
    board->generate(list, false);
    int scores[MoveList::kCapacity];
    order(list, scores, ttMove, ply);
    const int alphaBefore = alpha;
    int best = -kInfinity;
    Move bestMove {};
    int legal = 0;
    for (int k = 0; k < list.size; ++k) {
        const Move m = next(list, scores, k);
        const bool capture = board->at(m.to) != 0;
        SearchBoard::Undo undo;
        if (!board->make(m, undo))
            continue;
        ++legal;
        const bool check = board->inCheck();
        push(check, capture);
        int score;
        if (legal == 1) {
            score = -search(depth - 1, -beta, -alpha, ply + 1, true);
        } else {
            // Late quiet moves are looked at less deeply first.
            int reduction = 0;
            if (depth >= 3 && legal > 3 && !capture && !check && !inCheck)
                reduction = legal > 10 ? 2 : 1;
            score = -search(depth - 1 - reduction, -alpha - 1, -alpha, ply + 1, true);
            if (score > alpha && reduction > 0)
                score = -search(depth - 1, -alpha - 1, -alpha, ply + 1, true);
            if (score > alpha && score < beta)
                score = -search(depth - 1, -beta, -alpha, ply + 1, true);
        }
        pop();
        board->unmake(undo);
        if (stopped)
            return 0;
        if (score > best) {
            best = score;
            bestMove = m;
            if (score > alpha) {
                alpha = score;
                if (ply == 0)
                    rootScore = score;
                pv[ply][ply] = m;
                for (int j = ply + 1; j < pvLength[ply + 1]; ++j)
                    pv[ply][j] = pv[ply + 1][j];
                pvLength[ply] = std::max(pvLength[ply + 1], ply + 1);
                if (score >= beta) {
                    if (!capture) {
                        if (!(killers[ply][0] == m)) {
                            killers[ply][1] = killers[ply][0];
                            killers[ply][0] = m;
                        }
                        ageHistory(m, depth);
                    }
                    break;
                }
            }
        }
    }
    // No legal move: checkmate and stalemate both lose.
    if (legal == 0)
        return -kMate + ply;
    const Bound bound = best >= beta ? Bound::Lower
        : best > alphaBefore         ? Bound::Exact
                                     : Bound::Upper;
    table.store(board->key(), bestMove, best, depth, bound, ply);
    return best;
}

Searcher::Searcher(int tableBits)
    : m_state(std::make_unique<State>(tableBits))
{
}

Searcher::~Searcher() = default;

SearchResult Searcher::search(const XiangqiGame& game, const SearchLimits& limits,
    const std::function<void(const SearchReport&)>& onIteration)
{
    State& s = *m_state;
    // A fresh start every time, so that the same position, seed and budget give the same move.
    s.table.clear();
    std::memset(s.killers, 0, sizeof s.killers);
    std::memset(s.history, 0, sizeof s.history);
    s.limits = &limits;
    s.started = std::chrono::steady_clock::now();
    s.nodes = 0;
    s.stopped = false;
    s.board = std::make_unique<SearchBoard>(game.cells(), game.turn());
    s.keys.clear();
    s.checks.clear();
    s.captures.clear();
    for (const XiangqiGame::Entry& e : game.history()) {
        s.keys.push_back(positionKey(e.before, *sideOf(e.before[e.from])));
        s.checks.push_back(false);
        s.captures.push_back(false);
    }
    for (std::size_t k = 1; k < game.history().size(); ++k) {
        const XiangqiGame::Entry& e = game.history()[k - 1];
        s.captures[k] = e.before[e.to] != 0;
        const Cells& after = game.history()[k].before;
        s.checks[k] = isChecked(after, *sideOf(after[game.history()[k].from]));
    }
    if (!game.history().empty()) {
        const XiangqiGame::Entry& e = game.history().back();
        s.push(game.inCheck(game.turn()), e.before[e.to] != 0);
    } else {
        s.push(false, false);
    }

    SearchResult result;
    if (game.over() || !game.hasLegalMove(game.turn()))
        return result;
    // Something legal to answer with even if the very first iteration is cut short.
    result.best = game.moves().front();
    int previous = 0;
    for (int depth = 1; depth <= limits.depth; ++depth) {
        int window = depth >= 5 ? 60 : kInfinity;
        int alpha = std::max(-kInfinity, previous - window);
        int beta = std::min(kInfinity, previous + window);
        int score = 0;
        while (true) {
            score = s.search(depth, alpha, beta, 0, false);
            if (s.stopped)
                break;
            if (score <= alpha)
                alpha = std::max(-kInfinity, alpha - 4 * window);
            else if (score >= beta)
                beta = std::min(kInfinity, beta + 4 * window);
            else
                break;
            window *= 4;
        }
        // Cut short, an iteration still counts from the moment a root move beat the window:
        // the moves searched in full before the stop include the previous best.
        if (s.stopped && depth > 1) {
            if (s.pvLength[0] > 0) {
                result.best = s.pv[0][0];
                result.report.score = s.rootScore;
                result.report.pv.assign(s.pv[0], s.pv[0] + s.pvLength[0]);
            }
            break;
        }
        if (s.pvLength[0] > 0) {
            result.best = s.pv[0][0];
            SearchReport& r = result.report;
            r.depth = depth;
            r.score = score;
            r.mateIn = score >= kMateBound ? (kMate - score + 1) / 2
                : score <= -kMateBound     ? -(kMate + score) / 2
                                           : 0;
            r.nodes = s.nodes;
            r.milliseconds = s.elapsed();
            r.pv.assign(s.pv[0], s.pv[0] + s.pvLength[0]);
            if (onIteration)
                onIteration(r);
        }
        previous = score;
        if (s.stopped)
            break;
        // A mate found needs no deeper look; a new iteration would hardly finish in time.
        if (std::abs(score) >= kMateBound && depth > 2 * ((kMate - std::abs(score) + 1) / 2))
            break;
        if (limits.milliseconds > 0 && s.elapsed() * 5 >= limits.milliseconds * 3)
            break;
    }
    return result;
}

} // namespace Xiangqi
