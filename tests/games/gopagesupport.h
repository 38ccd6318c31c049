// Helpers for the widget tests of the Go page: real clicks on board points, waiting for the
// computer, and a test main with the app's fonts.
#pragma once

#include "goboardtext.h"
#include "screenshots.h"
#include "widgettestmain.h"
#include <games/gui/goboard.h>
#include <games/gui/gogamepage.h>
#include <ui/fonts.h>
#include <ui/softbutton.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QTest>

// Room for a slow machine: a delayed move comes after its delay, never before.
inline constexpr int kGenerous = 5000;

// A tap at the centre of point `index`, as a finger would do it.
inline void clickGoPoint(GoBoard* board, int index)
{
    QTest::mouseClick(board, Qt::LeftButton, {}, board->centreOf(index).toPoint());
}

inline void clickButton(SoftButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// Runs the event loop until the computer has moved (or `ms` have passed); true when it has.
inline bool waitForComputer(const GoGamePage& page, int ms = kGenerous)
{
    const QDeadlineTimer deadline(ms);
    while (page.computerThinking() && !deadline.hasExpired())
        QTest::qWait(1);
    return !page.computerThinking();
}

inline QString capText(int black, int white, int moves)
{
    return QStringLiteral("黑提子 %1 · 白提子 %2 · 第 %3 手").arg(black).arg(white).arg(moves);
}
