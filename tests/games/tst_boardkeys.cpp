// The boards by keyboard alone: the cursor, playing at it, taking back and passing by keys,
// and what the board says to a screen reader.
#include "widgettestmain.h"
#include <games/gui/goboard.h>
#include <games/gui/gogamepage.h>
#include <games/gui/gomokuboard.h>
#include <games/gui/gomokugamepage.h>
#include <games/gui/xiangqiboardview.h>
#include <games/gui/xiangqigamepage.h>
#include <ui/softbutton.h>

#include <QDeadlineTimer>
#include <QLabel>

#include <QSignalSpy>
#include <QTest>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Moves the cursor of `board` onto `index` (row-major, as shown) with the arrows.
void walkTo(BoardView* board, int index)
{
    for (int guard = 0; board->cursorIndex() != index && guard < 40; ++guard) {
        const int at = board->cursorIndex();
        const int dx = index % board->columns() - at % board->columns();
        const int dy = index / board->columns() - at / board->columns();
        QTest::keyClick(board,
            dx < 0       ? Qt::Key_Left
                : dx > 0 ? Qt::Key_Right
                : dy < 0 ? Qt::Key_Up
                         : Qt::Key_Down);
    }
}

// Runs the event loop until `done` holds. The computer answers from a zero-delay timer, so this
// takes a few turns of the loop where QTRY_VERIFY would sleep 50 ms steps: a game is hundreds.
template <class Done> bool settle(Done done)
{
    QDeadlineTimer deadline(10000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

template <class Page> void showPage(Page& page)
{
    page.resize(390, 844);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    page.activateWindow();
}

} // namespace

class TestBoardKeys : public QObject {
    Q_OBJECT
private slots:
    void gomokuCursorStartsAtTheCentreAndSpeaks()
    {
        GomokuGamePage page(false, true, 1);
        showPage(page);
        GomokuBoard* board = page.board();
        board->setFocus(Qt::TabFocusReason);
        QCOMPARE(board->cursorIndex(), 7 * 15 + 7);
        QVERIFY(board->cursorShown());
        QCOMPARE(board->accessibleName(), u"第 8 行 第 8 列，空"_s);
        QTest::keyClick(board, Qt::Key_Return);
        QCOMPARE(page.history(), std::vector<int> { 7 * 15 + 7 });
        QCOMPARE(board->accessibleName(), u"黑方落子 第 8 行 第 8 列"_s);
        QTest::keyClick(board, Qt::Key_Up);
        QTest::keyClick(board, Qt::Key_Right);
        QCOMPARE(board->accessibleName(), u"第 7 行 第 9 列，空"_s);
        QTest::keyClick(board, Qt::Key_Left);
        QTest::keyClick(board, Qt::Key_Down);
        QCOMPARE(board->accessibleName(), u"第 8 行 第 8 列，黑子"_s);
        // Ctrl+Z presses "悔棋".
        QTest::keyClick(board, Qt::Key_Z, Qt::ControlModifier);
        QTRY_VERIFY(page.history().empty());
    }

    void aWholeGomokuGameByKeys()
    {
        GomokuGamePage page(true, true, 1);
        page.setThinkDelays({ 0, 0, 0 });
        showPage(page);
        GomokuBoard* board = page.board();
        board->setFocus(Qt::TabFocusReason);
        // The person lays a row along line 8 (or the first free point after it).
        for (int turn = 0; turn < 120 && !page.over(); ++turn) {
            QVERIFY(settle([&] { return !page.computerThinking(); }));
            if (page.over())
                break;
            int target = -1;
            for (int i = 0; i < 225 && target < 0; ++i) {
                const int p = (7 * 15 + i) % 225;
                if (board->cells()[p] == 0)
                    target = p;
            }
            walkTo(board, target);
            const std::size_t before = page.history().size();
            QTest::keyClick(board, Qt::Key_Space);
            QCOMPARE(page.history().size(), before + 1);
        }
        QVERIFY(page.over());
    }

    void goPassKey()
    {
        GoGamePage page(true, true, 1);
        page.setThinkDelays({ 0, 0, 0 });
        showPage(page);
        GoBoard* board = page.board();
        board->setFocus(Qt::TabFocusReason);
        QCOMPARE(board->cursorIndex(), 9 * 19 + 9);
        QTest::keyClick(board, Qt::Key_Return);
        QCOMPARE(int(board->cells()[9 * 19 + 9]), 1);
        // Then "停一手" by P: each is a pass, and the computer answers it.
        QSignalSpy moves(&page, &ComputerGamePage::moved);
        for (int turn = 0; turn < 3; ++turn) {
            QVERIFY(settle([&] { return !page.computerThinking(); }));
            const qsizetype before = moves.size();
            const size_t placed = page.game().history().size();
            QTest::keyClick(board, Qt::Key_P);
            QVERIFY(settle([&] { return moves.size() >= before + 2; }));
            // The person's pass laid nothing; the computer answered with one stone (which may
            // capture, so the stones on the board are not counted).
            QCOMPARE(page.game().history().size(), placed + 1);
            QCOMPARE(page.game().history().back().turn, Side::Second);
            QCOMPARE(page.game().passes(), 0);
        }
        QVERIFY(!page.game().over());
    }

    void xiangqiSelectsMovesAndEscapeClears()
    {
        XiangqiGamePage page(false, true, 1);
        showPage(page);
        XiangqiBoardView* board = page.board();
        board->setFocus(Qt::TabFocusReason);
        // Red's left cannon stands at row 8, column 2 (index 7 * 9 + 1).
        const int cannon = 7 * 9 + 1;
        walkTo(board, cannon);
        QCOMPARE(board->accessibleName(), u"第 8 行 第 2 列，红方 炮"_s);
        QTest::keyClick(board, Qt::Key_Return);
        QCOMPARE(board->selected(), cannon);
        // Escape lets go of the piece and stays on the page.
        QTest::keyClick(board, Qt::Key_Escape);
        QCOMPARE(board->selected(), -1);
        QTest::keyClick(board, Qt::Key_Return);
        walkTo(board, 7 * 9 + 4); // the centre file
        QTest::keyClick(board, Qt::Key_Space);
        QCOMPARE(int(board->cells()[7 * 9 + 4]), 6);
        QCOMPARE(int(board->cells()[cannon]), 0);
        QCOMPARE(board->accessibleName(), u"红方 炮 到 第 8 行 第 5 列"_s);
        QTest::keyClick(board, Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(int(board->cells()[cannon]), 6);
    }
};

KL_WIDGET_TEST_MAIN(TestBoardKeys)
#include "tst_boardkeys.moc"
