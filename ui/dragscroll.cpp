#include "dragscroll.h"

#include <QAbstractScrollArea>
#include <QScroller>
#include <QScrollerProperties>

void enableDragScrolling(QAbstractScrollArea* area)
{
    QWidget* viewport = area->viewport();
    QScroller::grabGesture(viewport, QScroller::LeftMouseButtonGesture);
    QScroller* scroller = QScroller::scroller(viewport);
    QScrollerProperties properties = scroller->scrollerProperties();
    // Presses go to buttons and fields at once; a drag that follows is taken over.
    properties.setScrollMetric(QScrollerProperties::MousePressEventDelay, 0);
    // Bounce vertically even when the content fits, never sideways.
    properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy,
        QVariant::fromValue(QScrollerProperties::OvershootAlwaysOn));
    properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy,
        QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
    scroller->setScrollerProperties(properties);
}
