/*
 * Builds rounded rectangle paths and strokes borders, with one shared clamp for the radius.
 */
#include "roundedrect.h"

#include <QPainter>

namespace {

qreal clampedRadius(const QRectF& bounds, qreal radius)
{
    // A 100 x 20 box asked for radius 15 gets 10; a negative radius gives 0.
    return qMax<qreal>(0, qMin(radius, qMin(bounds.width(), bounds.height()) / 2));
}

} // namespace

QPainterPath roundedRectPath(const QRectF& bounds, qreal radius)
{
    const qreal r = clampedRadius(bounds, radius);
    QPainterPath path;
    path.addRoundedRect(bounds, r, r);
    return path;
}

void strokeRoundedRectInside(
    QPainter& painter, const QRectF& bounds, qreal radius, qreal width, const QColor& color)
{
    if (width <= 0 || color.alpha() == 0)
        return;
    // The pen is centred on its line, so a width of 2 moves the line in by 1 and cuts the radius
    // by 1, which keeps the outer edge on the bounds.
    const qreal half = width / 2;
    const QRectF line = bounds.adjusted(half, half, -half, -half);
    const qreal r = qMax<qreal>(0, clampedRadius(bounds, radius) - half);
    painter.setPen(QPen(color, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(line, r, r);
}
