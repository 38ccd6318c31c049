// Cost of one repaint of the Gomoku board as laid out on a 390-point-wide phone screen
// (358 x 366 points), with a 40-stone middle game, the last-move ring and a win line.
// The argument is the device pixel ratio of the offscreen image.
#include <games/gui/gomokuboard.h>

#include "paintbench.h"

namespace {

void BM_PaintBoard(benchmark::State& state)
{
    GomokuBoard board;
    board.resize(358, 366);
    GomokuAI::Board cells {};
    SeededRandom rng(40);
    for (int placed = 0; placed < 40;) {
        const int index = rng.below(GomokuAI::kCells);
        if (cells[index] == 0)
            cells[index] = 1 + placed++ % 2;
    }
    board.setCells(cells);
    board.setLastIndex(112);
    board.setWinLine({ 108, 109, 110, 111, 112 });

    paintRepeatedly(state, board);
}
BENCHMARK(BM_PaintBoard)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) { return runWidgetBenchmarks(argc, argv); }
