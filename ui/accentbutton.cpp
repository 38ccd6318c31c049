// SPDX-License-Identifier: MIT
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
    // Computed from the current bounds on every paint, so a resized button is always
    // covered in full.
    const QRectF bounds = rect();
    QLinearGradient gradient(bounds.topLeft(), bounds.bottomRight());
    gradient.setColorAt(0, Theme::accentLight());
    gradient.setColorAt(1, Theme::accent());
    painter.fillPath(shape, gradient);
}
