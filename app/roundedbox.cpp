// SPDX-License-Identifier: MIT
#include "roundedbox.h"

#include <QPainter>
#include <QPainterPath>

RoundedBox::RoundedBox(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

void RoundedBox::setFill(const QColor& fill)
{
    m_fill = fill;
    update();
}

void RoundedBox::setRadius(qreal radius)
{
    m_radius = radius;
    update();
}

void RoundedBox::setBorder(qreal width, const QColor& color)
{
    m_borderWidth = width;
    m_borderColor = color;
    update();
}

void RoundedBox::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The border is drawn inside the bounds, as a layer border is.
        const qreal inset = m_borderWidth / 2;
        const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
        const qreal radius = qMin(m_radius, qMin(box.width(), box.height()) / 2);
        QPainterPath shape;
        shape.addRoundedRect(box, qMax<qreal>(0, radius - inset), qMax<qreal>(0, radius - inset));
        painter.fillPath(shape, m_fill);
        if (m_borderWidth > 0)
            painter.strokePath(shape, QPen(m_borderColor, m_borderWidth));
    }
    QLabel::paintEvent(event);
}
