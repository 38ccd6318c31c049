/*
 * Keeps a cursor on one point of a board and ties keys, pointer, focus and screen reader to it.
 * The cursor is held in the owner's numbering; arrow moves go through fromShown to screen order
 * and back. Return, Space and the subclass's taps all end in tapped, and the constructor's own
 * connection brings the cursor to the tapped point. m_byKeys remembers which of keyboard and
 * pointer was used last and, with the focus, decides whether the ring is drawn. Speech works by
 * changing the accessible name and then sending a NameChanged event.
 */
#include "boardview.h"

#include <ui/accessibility.h>
#include <ui/focusring.h>

#include <QAccessible>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

using namespace Qt::StringLiterals;

BoardView::BoardView(int columns, int rows, QWidget* parent)
    : QWidget(parent)
    , m_columns(columns)
    , m_rows(rows)
{
    // A click gives the board the focus too, so the arrows go on from where the pointer played.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(u"棋盘"_s);
    Accessibility::markRole(this, QAccessible::Canvas);
    // Connected before any owner can connect, so the cursor is already on the point when the
    // owner's slot runs. It sets m_cursor directly: a tap alone does not speak the point, which
    // leaves the name to announceMove.
    connect(this, &BoardView::tapped, this, [this](int index) {
        if (index >= 0 && index < m_columns * m_rows)
            m_cursor = index;
    });
}

void BoardView::setCursorIndex(int index)
{
    if (index < 0 || index >= m_columns * m_rows || index == m_cursor)
        return;
    m_cursor = index;
    speakCursor();
    update();
}

bool BoardView::cursorShown() const { return m_cursor >= 0 && m_byKeys && hasFocus(); }

QString BoardView::pointName(int index) const
{
    // fromShown is its own inverse, so here it turns the owner's index into the shown one.
    const int shown = fromShown(index);
    return u"第 %1 行 第 %2 列"_s.arg(shown / m_columns + 1).arg(shown % m_columns + 1);
}

QString BoardView::describe(int index) const
{
    const QString on = occupant(index);
    return pointName(index) + u"，"_s + (on.isEmpty() ? u"空"_s : on);
}

void BoardView::announceMove(const QString& who, int index)
{
    if (index < 0 || index >= m_columns * m_rows)
        return;
    // The name must be in place before the event, since a screen reader answers NameChanged by
    // asking for it.
    setAccessibleName(who + u" "_s + pointName(index));
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void BoardView::speakCursor()
{
    if (m_cursor < 0)
        return;
    setAccessibleName(describe(m_cursor));
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

// 19 x 19 gives 9 * 19 + 9 = 180, the exact centre; an even count takes the line just past the
// middle.
int BoardView::startIndex() const { return (m_rows / 2) * m_columns + m_columns / 2; }

void BoardView::paintCursor(QPainter& painter) const
{
    if (!cursorShown())
        return;
    const QPointF centre = pointCentre(m_cursor);
    const qreal r = cursorRadius() + FocusRing::kWidth;
    painter.setRenderHint(QPainter::Antialiasing);
    FocusRing::paint(painter, QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), r);
}

bool BoardView::event(QEvent* event)
{
    // Caught here because a subclass may handle mousePressEvent without calling the base, as
    // GoBoard does. The event still goes on to its handler.
    if (event->type() == QEvent::MouseButtonPress && m_byKeys) {
        m_byKeys = false; // the pointer plays now: no ring until a key is used
        update();
    }
    return QWidget::event(event);
}

void BoardView::keyPressEvent(QKeyEvent* event)
{
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        if (m_cursor < 0)
            setCursorIndex(startIndex());
        m_byKeys = true;
        update();
        // A key held down plays once, not at every repeat.
        if (!event->isAutoRepeat())
            emit tapped(m_cursor);
        return;
    }
    int dx = 0, dy = 0;
    switch (key) {
    case Qt::Key_Left:
        dx = -1;
        break;
    case Qt::Key_Right:
        dx = 1;
        break;
    case Qt::Key_Up:
        dy = -1;
        break;
    case Qt::Key_Down:
        dy = 1;
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    m_byKeys = true;
    // With no cursor yet, the first arrow only places it and does not also move it.
    if (m_cursor < 0) {
        setCursorIndex(startIndex());
        return;
    }
    // The arrows go the way they point on the screen and stop at the edges.
    const int shown = fromShown(m_cursor);
    // Without the clamp, Right from shown index 18 on a board 19 wide would give 19, the first
    // point of the next row.
    const int column = std::clamp(shown % m_columns + dx, 0, m_columns - 1);
    const int row = std::clamp(shown / m_columns + dy, 0, m_rows - 1);
    setCursorIndex(fromShown(row * m_columns + column));
    // At an edge setCursorIndex returns early, yet the ring may have to appear because m_byKeys
    // was just set.
    update();
}

void BoardView::focusInEvent(QFocusEvent* event)
{
    if (FocusRing::byKeyboard(event->reason()))
        m_byKeys = true;
    else if (event->reason() == Qt::MouseFocusReason)
        m_byKeys = false;
    // setCursorIndex speaks the new point itself, so either branch says it once.
    if (m_cursor < 0)
        setCursorIndex(startIndex());
    else
        speakCursor();
    update();
    QWidget::focusInEvent(event);
}

void BoardView::focusOutEvent(QFocusEvent* event)
{
    // cursorShown depends on the focus, so the ring goes with this repaint.
    update();
    QWidget::focusOutEvent(event);
}
