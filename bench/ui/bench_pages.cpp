// What a page costs: building an InfoPage and laying it out, painting a full screen, and
// measuring wrapped text.
#include <bench/widgetbench.h>

#include <ui/elidedlabel.h>
#include <ui/fonts.h>
#include <ui/infopage.h>
#include <ui/klbutton.h>
#include <ui/mainwindow.h>
#include <ui/navigationstack.h>

#include <QApplication>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {
QStringList lines(int count, bool emoji = true)
{
    QStringList out;
    for (int i = 0; i < count; ++i) {
        if (i % 6 == 0)
            out << QStringLiteral("【第 %1 节】").arg(i / 6 + 1);
        else if (i % 6 == 5)
            out << QString();
        else
            out << QStringLiteral("星湾的第 %1 段说明：这里的文字会自动换行，长一点也没关系").arg(i)
                    + (emoji ? QStringLiteral(" 🐱") : QString());
    }
    return out;
}

void buildAndLayOutInfoPage(benchmark::State& state)
{
    // range(1): whether every paragraph holds a colour emoji (their glyphs are PNGs).
    const QStringList text = lines(int(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        InfoPage page(
            QStringLiteral("新手教程"), QStringLiteral("📚"), QStringLiteral("三分钟上手"), text);
        page.resize(390, 844);
        page.layoutIfNeeded();
        page.stack()->layout()->activate();
        benchmark::DoNotOptimize(page.stack()->sizeHint());
    }
}
BENCHMARK(buildAndLayOutInfoPage)
    ->Args({ 6, 1 })
    ->Args({ 60, 1 })
    ->Args({ 60, 0 })
    ->Unit(benchmark::kMillisecond);

void paintFullScreen(benchmark::State& state)
{
    MainWindow window;
    window.navigationStack()->push(new InfoPage(QStringLiteral("新手教程"), QStringLiteral("📚"),
                                       QStringLiteral("三分钟上手"), lines(30)),
        false);
    window.show();
    QApplication::processEvents(); // benchmark set-up only: let the first layout settle
    QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        window.render(&painter);
    }
}
BENCHMARK(paintFullScreen)->Unit(benchmark::kMillisecond);

// Thirty emoji-titled buttons, as on the home screen's menu, painted again and again (what
// scrolling asks for).
void paintEmojiButtons(benchmark::State& state)
{
    QWidget grid;
    grid.resize(358, 600);
    for (int i = 0; i < 30; ++i) {
        auto* button = new KlButton(QStringLiteral("🐱 菜单项 %1").arg(i), &grid);
        button->setFont(systemFont(13));
        button->setGeometry((i % 3) * 120, (i / 3) * 60, 112, 50);
    }
    QImage image(grid.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        grid.render(&painter);
    }
}
BENCHMARK(paintEmojiButtons)->Unit(benchmark::kMillisecond);

void wrapParagraph(benchmark::State& state)
{
    ElidedLabel label(QString(400, QChar(0x732B)));
    label.setFont(systemFont(13));
    label.setMaxLines(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(label.heightForWidth(330));
}
BENCHMARK(wrapParagraph)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv) { return runWidgetBenchmarks(argc, argv); }
