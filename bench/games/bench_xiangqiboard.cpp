// Cost of one repaint of the Xiangqi board as laid out on a 390-point-wide phone screen
// (358 x 410 points), with all 32 pieces and a selection ring. The argument is the device
// pixel ratio of the offscreen image.
#include <games/gui/xiangqiboardview.h>
#include <ui/fonts.h>

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

namespace {

void BM_PaintXiangqiBoard(benchmark::State& state)
{
    const qreal ratio = static_cast<qreal>(state.range(0));
    XiangqiBoardView board;
    board.resize(358, 410);
    board.setCells(Xiangqi::initialCells());
    board.setSelected(Xiangqi::indexOf(7, 7));

    QImage image((QSizeF(board.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        board.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["pixels"] = image.width() * image.height();
}
BENCHMARK(BM_PaintXiangqiBoard)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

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
