#pragma once

#include <QPointF>
#include <QRectF>

#include <optional>

class QMouseEvent;

// The one way this client tells a tap from a drag, on every board and card: a tap is a press
// and a release of the left button no more than kSlop points apart, released inside the view.
// A finger that travels further is scrolling the page (or changing its mind), and a board must
// not place a stone nor a card open a page for it. The tap lands where the finger lifts.
class PointerTap {
public:
    // How far (in points, straight line) press and release may lie apart and still be one tap.
    static constexpr qreal kSlop = 10;

    // Positions are in the view's own coordinates.
    void press(QPointF at, Qt::MouseButton button);
    // The release point when this release ends a tap inside `bounds`, else nothing.
    std::optional<QPointF> release(QPointF at, Qt::MouseButton button, const QRectF& bounds);
    // The same from a view's own mouse handlers.
    void press(const QMouseEvent* event);
    std::optional<QPointF> release(const QMouseEvent* event, const QRectF& bounds);
    // Forgets a press (the view was hidden or disabled, or a scroller took the gesture over).
    void cancel() { m_pressedAt.reset(); }
    bool pressed() const { return m_pressedAt.has_value(); }

private:
    std::optional<QPointF> m_pressedAt;
};
