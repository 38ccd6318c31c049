/*
 * Paints one rounded panel from four stored values; each setter stores its value and calls
 * update(), so a change shows at the next paint event.
 */
#include "glasscard.h"

#include "roundedrect.h"
#include "theme.h"

#include <QPainter>

GlassCard::GlassCard(qreal radius, const QColor& fill, QWidget* parent)
    : QWidget(parent)
    , m_radius(radius)
    , m_fill(fill)
    , m_borderWidth(1)
    , m_borderColor(Theme::stroke())
{
}

void GlassCard::setRadius(qreal radius)
{
    m_radius = radius;
    update();
}

void GlassCard::setFill(const QColor& fill)
{
    m_fill = fill;
    update();
}

void GlassCard::setBorder(qreal width, const QColor& color)
{
    m_borderWidth = width;
    m_borderColor = color;
    update();
}

void GlassCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    painter.fillPath(roundedRectPath(bounds, m_radius), m_fill);
    // Stroked after the fill, since in the other order the fill would cover the border.
    strokeRoundedRectInside(painter, bounds, m_radius, m_borderWidth, m_borderColor);
}
