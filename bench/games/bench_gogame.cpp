// Speed of the Go rules and the computer player: both run on the UI thread, the computer's
// move inside a 0.4 s think delay.
#include <games/goai.h>
#include <games/gogame.h>

#include <benchmark/benchmark.h>

namespace {

// A random game of the computer against itself, stopped after `plies` moves (passes count).
GoGame randomGame(int plies, std::uint64_t seed)
{
    SeededRandom rng(seed);
    GoGame game;
    for (int ply = 0; ply < plies && !game.over(); ++ply) {
        const Point p = GoAI::pick(game, game.turn(), rng);
        if (!p.isPoint() || !game.play(p))
            game.play(Point::pass());
    }
    return game;
}

int stones(const GoGame& game)
{
    int n = 0;
    for (const auto c : game.cells())
        n += c != 0;
    return n;
}

// Black everywhere but single-point eyes: one group of 325 stones, and every empty point is
// suicide for white, so the computer tries all 30 candidates (the slowest move there is).
GoGame eyesGame()
{
    GoGame game;
    for (int i = 0; i < GoGame::kCells; ++i) {
        if (!((i / 19) % 3 == 1 && (i % 19) % 3 == 1))
            game.play(Side::First, Point(i));
    }
    game.setTurn(Side::Second);
    return game;
}

// A crowded middle game: 250 plies of random play.
const GoGame& crowded()
{
    static const GoGame game = randomGame(250, 11);
    return game;
}

void BM_IsLegalEveryPoint(benchmark::State& state)
{
    const GoGame& game = crowded();
    for (auto _ : state) {
        int legal = 0;
        for (int i = 0; i < GoGame::kCells; ++i)
            legal += game.isLegal(game.turn(), Point(i));
        benchmark::DoNotOptimize(legal);
    }
    state.counters["stones"] = stones(game);
    state.SetItemsProcessed(state.iterations() * GoGame::kCells);
}
BENCHMARK(BM_IsLegalEveryPoint)->Unit(benchmark::kMicrosecond);

// A placement and its undo on the crowded board (the undo only restores a saved board).
void BM_PlayAndUndo(benchmark::State& state)
{
    GoGame game = crowded();
    SeededRandom rng(5);
    const Point p = GoAI::pick(game, game.turn(), rng);
    game.play(p); // the history's room for one more entry exists from now on
    game.undo();
    for (auto _ : state) {
        benchmark::DoNotOptimize(game.play(p));
        game.undo();
    }
}
BENCHMARK(BM_PlayAndUndo)->Unit(benchmark::kMicrosecond);

void BM_RandomGameOf300Moves(benchmark::State& state)
{
    std::uint64_t seed = 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(randomGame(300, seed++).history().size());
}
BENCHMARK(BM_RandomGameOf300Moves)->Unit(benchmark::kMillisecond);

void BM_FinishByScore(benchmark::State& state)
{
    const GoGame& start = crowded();
    for (auto _ : state) {
        GoGame::Score score = GoGame::areaCount(start.cells());
        benchmark::DoNotOptimize(score);
    }
}
BENCHMARK(BM_FinishByScore)->Unit(benchmark::kMicrosecond);

// One computer move: arg 0 on the crowded middle game, 1 on the eyes board (30 refusals).
void BM_ComputerMove(benchmark::State& state)
{
    static const GoGame eyes = eyesGame();
    const GoGame& game = state.range(0) == 0 ? crowded() : eyes;
    SeededRandom rng(9);
    for (auto _ : state)
        benchmark::DoNotOptimize(GoAI::pick(game, game.turn(), rng));
}
BENCHMARK(BM_ComputerMove)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
