#pragma once

#include <QPainterPath>

class QColor;
class QPainter;
class QRectF;

// The rounded shapes of cards, buttons and badges. The radius never exceeds half the shorter
// side, and a border lies inside the bounds, as a layer border does.
QPainterPath roundedRectPath(const QRectF& bounds, qreal radius);
void strokeRoundedRectInside(
    QPainter& painter, const QRectF& bounds, qreal radius, qreal width, const QColor& color);
