#include "pointertap.h"

#include <QLineF>
#include <QMouseEvent>

void PointerTap::press(const QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressedAt = event->position();
    else
        m_pressedAt.reset();
}

std::optional<QPointF> PointerTap::release(const QMouseEvent* event, const QRectF& bounds)
{
    const std::optional<QPointF> pressedAt = m_pressedAt;
    m_pressedAt.reset();
    if (!pressedAt || event->button() != Qt::LeftButton)
        return std::nullopt;
    const QPointF at = event->position();
    if (!bounds.contains(at) || QLineF(*pressedAt, at).length() > kSlop)
        return std::nullopt;
    return at;
}
