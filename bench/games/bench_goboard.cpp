// Cost of one repaint of the Go board as laid out on a 390-point-wide phone screen
// (358 x 366 points), with 200 stones and the last-move ring. The argument is the device
// pixel ratio of the offscreen image.
#include <games/goai.h>
#include <games/gui/goboard.h>

#include "paintbench.h"

namespace {

void BM_PaintBoard(benchmark::State& state)
{
    GoBoard board;
    board.resize(358, 366);
    GoGame game;
    SeededRandom rng(40);
    while (game.history().size() < 200) {
        const Point p = GoAI::pick(game, game.turn(), rng);
        if (!p.isPoint() || !game.play(p))
            game.play(Point::pass());
    }
    board.setCells(game.cells());
    board.setLastIndex(game.lastMove().index());

    paintRepeatedly(state, board);
}
BENCHMARK(BM_PaintBoard)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) { return runWidgetBenchmarks(argc, argv); }
