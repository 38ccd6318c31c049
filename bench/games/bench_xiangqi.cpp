// Speed of the Xiangqi rules: perft(4) from the start (3,290,240 leaves) with nodes per
// second, the legal-move list of a middle game that the page and the computer build, and one
// computer move at each level (it runs on the UI thread inside a 0.35 s think delay).
#include <games/xiangqiai.h>
#include <games/xiangqifen.h>
#include <games/xiangqigame.h>
#include <games/xiangqiperft.h>

#include <benchmark/benchmark.h>

namespace {

// Both sides developed, a cannon across the river, crossed soldiers: many moves and pins.
XiangqiGame middleGame()
{
    const auto position = Xiangqi::parseFen(
        "r1bakab2/9/1cn3nc1/p3p1p1p/2p6/4P4/P1P3P1P/1C2C1N2/9/RNBAKAB1R w - - 0 1", nullptr);
    return XiangqiGame::fromPosition(position->cells, position->turn);
}

void BM_PerftStart(benchmark::State& state)
{
    const Xiangqi::Cells start = Xiangqi::initialCells();
    const int depth = static_cast<int>(state.range(0));
    std::uint64_t nodes = 0;
    for (auto _ : state) {
        nodes = Xiangqi::perft(start, Xiangqi::kRed, depth);
        benchmark::DoNotOptimize(nodes);
    }
    state.counters["leaves"] = static_cast<double>(nodes);
    state.counters["nodes/s"] = benchmark::Counter(
        static_cast<double>(nodes), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PerftStart)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_LegalMovesForMiddleGame(benchmark::State& state)
{
    const XiangqiGame game = middleGame();
    std::size_t moves = 0;
    for (auto _ : state) {
        moves = game.legalMovesFor(game.turn()).size();
        benchmark::DoNotOptimize(moves);
    }
    state.counters["moves"] = static_cast<double>(moves);
}
BENCHMARK(BM_LegalMovesForMiddleGame)->Unit(benchmark::kMicrosecond);

void BM_ComputerMove(benchmark::State& state)
{
    const XiangqiGame game = middleGame();
    SeededRandom rng(1);
    const int level = static_cast<int>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(XiangqiAI::pick(game, level, rng));
}
BENCHMARK(BM_ComputerMove)->DenseRange(1, 4)->Unit(benchmark::kMicrosecond);

} // namespace
