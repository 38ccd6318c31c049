// Cost of one repaint of the Go board as laid out on a 390-point-wide phone screen
// (358 x 366 points), with 200 stones and the last-move ring. The argument is the device
// pixel ratio of the offscreen image.
#include <games/goai.h>
#include <games/gui/goboard.h>
#include <ui/fonts.h>

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

namespace {

void BM_PaintBoard(benchmark::State& state)
{
    const qreal ratio = static_cast<qreal>(state.range(0));
    GoBoard board;
    board.resize(358, 366);
    GoGame game;
    GomokuAI::SeededRandom rng(40);
    while (game.history().size() < 200) {
        const int p = GoAI::pick(game, game.turn(), rng);
        if (p < 0 || !game.tryPlace(p, game.turn()))
            game.passMove();
    }
    board.setCells(game.cells());
    board.setLastIndex(game.lastIndex());

    QImage image((QSizeF(board.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        board.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["pixels"] = image.width() * image.height();
}
BENCHMARK(BM_PaintBoard)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installAppFonts();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
