/*
 * Paints its own rounded background and border, then lets QLabel draw the content on top; the
 * setters store values and schedule a repaint.
 */
#include "roundedbox.h"

#include <ui/roundedrect.h>

#include <QPainter>

RoundedBox::RoundedBox(QWidget* parent)
    : QLabel(parent)
{
    // Markup such as "<b>" is shown literally.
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
        // The inner scope ends this painter before QLabel opens its own on the widget.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds = rect();
        painter.fillPath(roundedRectPath(bounds, m_radius), m_fill);
        strokeRoundedRectInside(painter, bounds, m_radius, m_borderWidth, m_borderColor);
    }
    QLabel::paintEvent(event);
}
