#pragma once

#include <Qt>

class QPainter;
class QRectF;
class QWidget;

// The ring that shows where the keyboard focus is: 2 points of Theme::accentLight() just inside
// a control's bounds, with the control's own corner radius. It shows while focus that came by
// the keyboard (Tab, Shift+Tab, an arrow, a shortcut) stays on the control and never after a
// click, so a pointer user sees the phone look unchanged. Every focusable control calls track()
// once; the ring itself is a child drawn over the control, made on its first keyboard focus.
// Boards draw the same ring round their cursor with paint().
namespace FocusRing {
constexpr qreal kWidth = 2;

// Starts following `control`'s focus; `radius` is the control's corner radius. Calling it again
// only changes the radius.
void track(QWidget* control, qreal radius);
// Whether `control` shows its ring now.
bool shown(const QWidget* control);
// Whether a focus change for `reason` came from the keyboard.
bool byKeyboard(Qt::FocusReason reason);
// Draws the ring inside `bounds`.
void paint(QPainter& painter, const QRectF& bounds, qreal radius);
}
