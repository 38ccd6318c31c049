// Cost of one repaint of the Xiangqi board as laid out on a 390-point-wide phone screen
// (358 x 410 points), with all 32 pieces and a selection ring. The argument is the device
// pixel ratio of the offscreen image.
#include <games/gui/xiangqiboardview.h>

#include "paintbench.h"

namespace {

void BM_PaintXiangqiBoard(benchmark::State& state)
{
    XiangqiBoardView board;
    board.resize(358, 410);
    board.setCells(Xiangqi::initialCells());
    board.setSelected(Xiangqi::indexOf(7, 7));

    paintRepeatedly(state, board);
}
BENCHMARK(BM_PaintXiangqiBoard)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) { return runWidgetBenchmarks(argc, argv); }
