/*
 * Draws a push button by hand and adds Return and Enter to the keys that press it. The setters
 * store a value and ask for a repaint; paintEvent() then layers background, border and title in
 * that order. The background step is virtual, so a subclass can replace the fill alone. The
 * laid-out title is kept between paints and rebuilt only when its inputs change.
 */
#include "klbutton.h"
#include "focusring.h"
#include "roundedrect.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

KlButton::KlButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // The radius is still its initial 0 here, so setCornerRadius() has to call track() again to
    // keep the ring in step with the corners.
    FocusRing::track(this, m_radius);
}

KlButton::KlButton(const QString& title, QWidget* parent)
    : KlButton(parent)
{
    setText(title);
}

void KlButton::setTitleColor(const QColor& color)
{
    m_titleColor = color;
    update();
}

void KlButton::setBackground(const QColor& color)
{
    m_background = color;
    update();
}

void KlButton::setCornerRadius(qreal radius)
{
    m_radius = radius;
    FocusRing::track(this, radius);
    update();
}

void KlButton::setBorder(qreal width, const QColor& color)
{
    m_borderWidth = width;
    m_borderColor = color;
    update();
}

void KlButton::setDimsWhenDown(bool on)
{
    m_dimsWhenDown = on;
    update();
}

QSize KlButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    // A title 50 wide and 16 high asks for 74 by 32. Painting insets the text by 6 on each side,
    // which leaves 62 for those 50.
    return { metrics.horizontalAdvance(text()) + 24, metrics.height() + 16 };
}

// The zero width lets a layout squeeze the button below its title's width; the title is then
// elided when painted.
QSize KlButton::minimumSizeHint() const { return { 0, QFontMetrics(font()).height() }; }

QPainterPath KlButton::shape() const { return roundedRectPath(rect(), m_radius); }

void KlButton::paintBackground(QPainter& painter, const QPainterPath& shape)
{
    if (m_background.alpha() > 0)
        painter.fillPath(shape, m_background);
}

void KlButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = shape();
    paintBackground(painter, path);
    strokeRoundedRectInside(painter, rect(), m_radius, m_borderWidth, m_borderColor);
    QColor title = m_titleColor;
    // Scales the colour's own alpha, so a title at 0.8 is drawn at 0.4 while held.
    if (m_dimsWhenDown && isDown())
        title.setAlphaF(title.alphaF() * 0.5f);
    painter.setPen(title);
    painter.setFont(font());
    const QRect textRect = rect().adjusted(6, 0, -6, 0);
    // Colour is not part of this test because it comes from the painter's pen, so pressing or
    // recolouring reuses the shaped text.
    if (m_shapedWidth != textRect.width() || m_shapedFrom != text() || m_shapedFont != font()) {
        m_shapedWidth = textRect.width();
        m_shapedFrom = text();
        m_shapedFont = font();
        m_shaped.setText(fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
        m_shaped.setTextFormat(Qt::PlainText);
        m_shaped.setPerformanceHint(QStaticText::AggressiveCaching);
        m_shaped.prepare(QTransform(), font());
    }
    const QSizeF size = m_shaped.size();
    painter.drawStaticText(QPointF(textRect.x() + (textRect.width() - size.width()) / 2,
                               textRect.y() + (textRect.height() - size.height()) / 2),
        m_shaped);
}

void KlButton::keyPressEvent(QKeyEvent* event)
{
    // Alt with an arrow is the screen's (Alt+Left goes back), not a move to the next button.
    if (event->modifiers() & Qt::AltModifier) {
        // An ignored key event travels on to the parent widget.
        event->ignore();
        return;
    }
    // Return and Enter press the focused button as Space does (Space is the base class's).
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad's Enter carries KeypadModifier, so that bit is masked out; Shift+Return still
    // goes to the base class.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}
