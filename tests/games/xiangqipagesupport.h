// Helpers for the widget tests of the Xiangqi page and board: real clicks on board points,
// the page opened at a phone's size, and the test main with the app's fonts.
#pragma once

#include <games/gui/xiangqiboardview.h>
#include <games/gui/xiangqigamepage.h>
#include <ui/fonts.h>

#include "widgettestmain.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <memory>

// A tap at the centre of point `index`, as a finger would do it.
inline void clickPoint(XiangqiBoardView* board, int index)
{
    QTest::mouseClick(board, Qt::LeftButton, {}, board->pointAt(index).toPoint());
}

inline std::unique_ptr<XiangqiGamePage> openXiangqiPage(
    bool vsComputer, bool playerFirst, int difficulty)
{
    auto page = std::make_unique<XiangqiGamePage>(vsComputer, playerFirst, difficulty);
    page->resize(390, 844);
    page->show();
    page->layoutIfNeeded();
    return page;
}

inline QColor statusColour(const XiangqiGamePage& page)
{
    return page.status()->palette().color(QPalette::WindowText);
}
