// Shared by the board paint benchmarks: one repaint of a view into an offscreen image per
// iteration, at the device pixel ratio given as the benchmark's argument.
#pragma once

#include <bench/widgetbench.h>

#include <QImage>
#include <QWidget>

#include <benchmark/benchmark.h>

inline void paintRepeatedly(benchmark::State& state, QWidget& view)
{
    const qreal ratio = static_cast<qreal>(state.range(0));
    QImage image((QSizeF(view.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["pixels"] = image.width() * image.height();
}
