#include "runafter.h"

#include <QObject>
#include <QTimer>

void runAfter(QObject* owner, int ms, std::function<void()> task)
{
    if (!owner || !task)
        return;
    // The owner is the timer's context: Qt drops the call when the owner goes first.
    QTimer::singleShot(qMax(0, ms), owner, std::move(task));
}
