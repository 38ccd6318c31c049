#pragma once

#include <QPointF>
#include <QRectF>

#include <optional>

class QMouseEvent;

// Tells a tap from a drag on a hand-drawn view: a tap is a press and a release of the left
// button at about the same point. A finger that travels further is scrolling the page (or
// changing its mind), and a board must not place a stone for it.
class PointerTap {
public:
    // How far (in points) press and release may lie apart and still be one tap.
    static constexpr qreal kSlop = 10;

    void press(const QMouseEvent* event);
    // The release point when this release ends a tap inside `bounds`, else nothing.
    std::optional<QPointF> release(const QMouseEvent* event, const QRectF& bounds);
    // Forgets a press (e.g. when a scroller took the gesture over).
    void cancel() { m_pressedAt.reset(); }

private:
    std::optional<QPointF> m_pressedAt;
};
