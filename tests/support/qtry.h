#pragma once

// QTRY_* check their condition only every 50 ms (Qt 6.4): an answer from the loopback backend
// that is there in 2 ms costs a whole step, and the widget tests wait on thousands of such
// answers. Here the wait between two checks ends as soon as an event has been handled (at the
// latest after Qt's step), so a condition is seen as soon as the event that made it true is;
// the timeout counts real time. The macros and their failure messages are otherwise Qt's.
// Every Qt test sees this through the family's precompiled header (cmake/KlPch.cmake).

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

namespace kltest {

// Handles what arrives within `ms` and returns after the first events handled.
inline void waitForEvents(int ms)
{
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(ms);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}

#undef QTRY_LOOP_IMPL
// NB: not do {...} while (0) wrapped, as qt_test_i is read after it (as in Qt).
#define QTRY_LOOP_IMPL(expr, timeoutValue, step)                                                   \
    if (!(expr)) {                                                                                 \
        QTest::qWait(0);                                                                           \
    }                                                                                              \
    int qt_test_i = 0;                                                                             \
    QElapsedTimer qt_test_clock;                                                                   \
    qt_test_clock.start();                                                                         \
    while (qt_test_i < timeoutValue && !(QTest::runningTest() && QTest::currentTestFailed())       \
        && !(expr)) {                                                                              \
        kltest::waitForEvents(step);                                                               \
        qt_test_i = int(qt_test_clock.elapsed());                                                  \
    }
