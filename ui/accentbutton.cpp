#include "accentbutton.h"

#include "fonts.h"
#include "theme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

AccentButton::AccentButton(QWidget* parent)
    : KlButton(parent)
{
    setObjectName(QStringLiteral("kl-accent"));
    setTitleColor(Qt::white);
    setFont(systemFont(16, QFont::Bold));
    setCornerRadius(14);
}

void AccentButton::paintBackground(QPainter& painter, const QPainterPath& shape)
{
    // (0,0) to (1,1) in the button's own unit square, as the phone's gradient layer does: on a
    // wide button the colours change mostly from top to bottom, and the top-right corner
    // holds the middle colour.
    QLinearGradient gradient(0, 0, 1, 1);
    gradient.setCoordinateMode(QGradient::ObjectMode);
    gradient.setColorAt(0, Theme::accentLight());
    gradient.setColorAt(1, Theme::accent());
    painter.fillPath(shape, gradient); // ObjectMode: relative to the shape, resized or not
}
