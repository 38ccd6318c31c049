// Speed of the Gomoku computer player: it runs on the UI thread inside a 0.3 s think delay.
#include <games/gomokuai.h>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using GomokuAI::Board;

bool someoneThreatensFive(const Board& board)
{
    for (int i = 0; i < GomokuAI::kCells; ++i) {
        if (board[i] == 0
            && (GomokuAI::winLine(board, i, Side::First)
                || GomokuAI::winLine(board, i, Side::Second)))
            return true;
    }
    return false;
}

// 20 stones of each colour scattered over the middle 11 x 11 with no five to make or block,
// so that pick runs its full evaluation of every candidate.
Board middleGame()
{
    Board board {};
    SeededRandom rng(40);
    int placed = 0;
    while (placed < 40) {
        const int index = (2 + rng.below(11)) * 15 + 2 + rng.below(11);
        if (board[index] != 0)
            continue;
        board[index] = 1 + placed % 2;
        if (someoneThreatensFive(board)) {
            board[index] = 0;
            continue;
        }
        ++placed;
    }
    return board;
}

// Every point taken but eight, with no run longer than two.
Board nearlyFull()
{
    Board board {};
    for (int i = 0; i < GomokuAI::kCells; ++i)
        board[i] = (i % 15 + 2 * (i / 15)) % 4 < 2 ? 1 : 2;
    for (const int hole : { 0, 31, 62, 93, 112, 150, 188, 224 })
        board[hole] = 0;
    return board;
}

void pickOn(benchmark::State& state, const Board& board, int level)
{
    SeededRandom rng(1);
    state.counters["candidates"] = static_cast<double>(GomokuAI::adjacent(board,
        [&] {
            std::vector<int> empties;
            for (int i = 0; i < GomokuAI::kCells; ++i) {
                if (board[i] == 0)
                    empties.push_back(i);
            }
            return empties;
        }())
                                                           .size());
    for (auto _ : state)
        benchmark::DoNotOptimize(GomokuAI::pick(board, Side::First, level, rng));
}

void BM_PickEmptyBoard(benchmark::State& state)
{
    pickOn(state, Board {}, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_PickEmptyBoard)->Arg(1)->Arg(2)->Arg(4);

void BM_PickMiddleGame40(benchmark::State& state)
{
    pickOn(state, middleGame(), static_cast<int>(state.range(0)));
}
BENCHMARK(BM_PickMiddleGame40)->Arg(1)->Arg(2)->Arg(4);

void BM_PickNearlyFull(benchmark::State& state)
{
    pickOn(state, nearlyFull(), static_cast<int>(state.range(0)));
}
BENCHMARK(BM_PickNearlyFull)->Arg(2);

void BM_WinLineFive(benchmark::State& state)
{
    Board board {};
    for (int x = 3; x < 8; ++x)
        board[7 * 15 + x] = 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(GomokuAI::winLine(board, 7 * 15 + 5, Side::First));
}
BENCHMARK(BM_WinLineFive);

void BM_WinLineNone(benchmark::State& state)
{
    const Board board = middleGame();
    int index = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GomokuAI::winLine(board, index, Side::First));
        index = (index + 1) % GomokuAI::kCells;
    }
}
BENCHMARK(BM_WinLineNone);

} // namespace
