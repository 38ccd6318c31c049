/*
 * Paints a three-stop vertical gradient over the whole widget and sets the attributes that let
 * mouse events through to what lies beneath.
 */
#include "gradientveil.h"

#include <QLinearGradient>
#include <QPainter>

GradientVeil::GradientVeil(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
}

void GradientVeil::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!painter.isActive())
        return;
    const QRectF bounds = rect();
    // Both ends share the centre x, so colour changes only with height: at 400 high the middle
    // stop falls at 220.
    QLinearGradient gradient(
        QPointF(bounds.center().x(), bounds.top()), QPointF(bounds.center().x(), bounds.bottom()));
    gradient.setSpread(QGradient::PadSpread);
    gradient.setColorAt(0.0, QColor::fromRgbF(0.03f, 0.035f, 0.05f, 0.62f));
    gradient.setColorAt(0.55, QColor::fromRgbF(0.02f, 0.025f, 0.04f, 0.82f));
    gradient.setColorAt(1.0, QColor::fromRgbF(0.01f, 0.015f, 0.025f, 0.92f));
    painter.fillRect(bounds, gradient);
}
