// SPDX-License-Identifier: MIT
#include "glasscard.h"

#include "theme.h"

#include <QPainter>
#include <QPainterPath>

GlassCard::GlassCard(qreal radius, const QColor& fill, QWidget* parent)
    : QWidget(parent)
    , m_radius(radius)
    , m_fill(fill)
{
}

void GlassCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 1-point border lies inside the bounds, as a layer border does.
    const QRectF outer = rect();
    const qreal radius = qMin(m_radius, qMin(outer.width(), outer.height()) / 2);
    QPainterPath shape;
    shape.addRoundedRect(outer, radius, radius);
    painter.fillPath(shape, m_fill);
    const QRectF line = outer.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(Theme::stroke(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(line, qMax<qreal>(0, radius - 0.5), qMax<qreal>(0, radius - 0.5));
}
