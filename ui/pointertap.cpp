/*
 * Stores the point of a left press and compares it with the release; the event overloads only
 * unpack position and button.
 */
#include "pointertap.h"

#include <QLineF>
#include <QMouseEvent>

void PointerTap::press(QPointF at, Qt::MouseButton button)
{
    if (button == Qt::LeftButton)
        m_pressedAt = at;
    else
        m_pressedAt.reset();
}

std::optional<QPointF> PointerTap::release(QPointF at, Qt::MouseButton button, const QRectF& bounds)
{
    const std::optional<QPointF> pressedAt = m_pressedAt;
    // Cleared before the checks, so a refused release uses up the press too.
    m_pressedAt.reset();
    if (!pressedAt || button != Qt::LeftButton)
        return std::nullopt;
    // From (0, 0), a release at (6, 8) is exactly 10 away and still a tap.
    if (!bounds.contains(at) || QLineF(*pressedAt, at).length() > kSlop)
        return std::nullopt;
    return at;
}

void PointerTap::press(const QMouseEvent* event) { press(event->position(), event->button()); }

std::optional<QPointF> PointerTap::release(const QMouseEvent* event, const QRectF& bounds)
{
    return release(event->position(), event->button(), bounds);
}
