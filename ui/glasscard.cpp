#include "glasscard.h"

#include "roundedrect.h"
#include "theme.h"

#include <QPainter>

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
    const QRectF bounds = rect();
    painter.fillPath(roundedRectPath(bounds, m_radius), m_fill);
    strokeRoundedRectInside(painter, bounds, m_radius, 1, Theme::stroke());
}
