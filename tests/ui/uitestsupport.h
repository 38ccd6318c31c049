#pragma once

#include "screenshots.h"

#include <QDir>
#include <QRect>
#include <QTest>
#include <QWidget>

// Geometry of `widget` in the coordinates of `ancestor`.
inline QRect frameIn(const QWidget* widget, const QWidget* ancestor)
{
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

// The vertical room between the bottom of `upper` and the top of `lower`.
inline int gapBetween(const QWidget* upper, const QWidget* lower, const QWidget* ancestor)
{
    return frameIn(lower, ancestor).top() - (frameIn(upper, ancestor).top() + upper->height());
}
