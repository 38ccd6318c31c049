// Helpers for the widget tests of the game pages: real clicks on board points, the
// invariant between the move list and the stones, and where screenshots go.
#pragma once

#include "screenshots.h"
#include "widgettestmain.h"
#include <games/gomokuai.h>
#include <games/gui/gomokuboard.h>
#include <games/gui/gomokugamepage.h>
#include <ui/fonts.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTest>

#include <set>

// A tap at the centre of point `index`, as a finger would do it.
inline void clickPoint(GomokuBoard* board, int index)
{
    QTest::mouseClick(board, Qt::LeftButton, {}, board->centreOf(index).toPoint());
}

inline QString moveText(std::size_t count) { return QStringLiteral("第 %1 手").arg(count); }

// Every point in the history holds a stone, every stone is in the history once, the colours
// alternate from black, and the counter shows the history's length.
inline bool historyMatchesBoard(const GomokuGamePage& page, QString* why)
{
    const auto& cells = page.board()->cells();
    const auto& history = page.history();
    std::set<int> seen;
    for (std::size_t i = 0; i < history.size(); ++i) {
        const int p = history[i];
        const int expected = i % 2 == 0 ? 1 : 2;
        if (p < 0 || p >= GomokuAI::kCells || cells[p] != expected || !seen.insert(p).second) {
            *why = QStringLiteral("move %1 at %2 holds %3")
                       .arg(i)
                       .arg(p)
                       .arg(p >= 0 && p < 225 ? cells[p] : -1);
            return false;
        }
    }
    int stones = 0;
    for (const auto c : cells)
        stones += c != 0;
    if (stones != static_cast<int>(history.size())) {
        *why = QStringLiteral("%1 stones, %2 moves").arg(stones).arg(history.size());
        return false;
    }
    if (page.moveLabel()->text() != moveText(history.size())) {
        *why = QStringLiteral("counter reads %1").arg(page.moveLabel()->text());
        return false;
    }
    const int last = history.empty() ? -1 : history.back();
    if (page.board()->lastIndex() != last) {
        *why = QStringLiteral("last-move mark at %1, expected %2")
                   .arg(page.board()->lastIndex())
                   .arg(last);
        return false;
    }
    return true;
}

#define VERIFY_CONSISTENT(page)                                                                    \
    do {                                                                                           \
        QString why_;                                                                              \
        QVERIFY2(historyMatchesBoard(page, &why_), qPrintable(why_));                              \
    } while (false)
