/*
 * Paints one round stone, centred in the widget, in the colour its kind picks, with a pale gloss
 * spot over it.
 */
#include "piecedot.h"

#include <QPainter>

PieceDot::PieceDot(Kind kind, QWidget* parent)
    : QWidget(parent)
    , m_kind(kind)
{
    setAutoFillBackground(false);
}

// Taken off both sides together, the 4 leaves 2 pixels round the stone for its outline; a widget 4
// pixels or smaller gives 0 or less, and paintEvent() then draws nothing.
qreal PieceDot::diameter() const { return std::min(width(), height()) - 4; }

void PieceDot::paintEvent(QPaintEvent*)
{
    const qreal d = diameter();
    if (d <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle((width() - d) / 2, (height() - d) / 2, d, d);

    QColor fill;
    switch (m_kind) {
    case Kind::black:
        fill = QColor::fromRgbF(0.1, 0.1, 0.12, 1);
        break;
    case Kind::white:
        fill = QColor::fromRgbF(0.97, 0.97, 0.97, 1);
        break;
    case Kind::red:
        fill = QColor::fromRgbF(0.86, 0.24, 0.24, 1);
        break;
    }
    p.setBrush(fill);
    p.setPen(QPen(QColor::fromRgbF(0.35, 0.35, 0.35, 0.4), 1));
    p.drawEllipse(circle);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(1, 1, 1, m_kind == Kind::white ? 0.9 : 0.28));
    p.drawEllipse(QRectF(circle.left() + 0.18 * d, circle.top() + 0.14 * d, 0.28 * d, 0.22 * d));
}
