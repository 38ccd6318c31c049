// The Xiangqi page against its real timers: the opening texts, selecting and moving by taps,
// the warning for a move against the rules, the computer's delayed moves, undo one move at a
// time, restart, and computer moves still waiting when undo or restart comes.
#include "xiangqipagesupport.h"
#include "xiangqitext.h"
#include <ui/pageheader.h>
#include <ui/softbutton.h>
#include <ui/theme.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// The think delays, with room for a slow machine: a move comes after its delay, never before.
constexpr int kGenerous = 5000;

void tapPoint(XiangqiGamePage& page, std::string_view point)
{
    clickPoint(page.board(), sq(point));
}

// Waits until every timer due before `ms` from now has run (timers fire in order of due time).
void settle(int ms)
{
    bool done = false;
    QTimer::singleShot(ms, [&done] { done = true; });
    QTRY_VERIFY_WITH_TIMEOUT(done, kGenerous);
}

} // namespace

class TestXiangqiPage : public QObject {
    Q_OBJECT

private slots:
    void openingTexts_data()
    {
        QTest::addColumn<bool>("vsComputer");
        QTest::addColumn<bool>("playerFirst");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("status");
        QTest::newRow("person plays Red") << true << true << u"人机对战"_s << u"你执红先行"_s;
        QTest::newRow("computer plays Red") << true << false << u"人机对战"_s << u"电脑执红先行"_s;
        QTest::newRow("two people") << false << true << u"本地双人"_s << u"红方先行"_s;
    }
    void openingTexts()
    {
        QFETCH(bool, vsComputer);
        QFETCH(bool, playerFirst);
        QFETCH(QString, subtitle);
        QFETCH(QString, status);
        auto page = openXiangqiPage(vsComputer, playerFirst, 3);
        QCOMPARE(page->header()->titleLabel()->text(), u"象棋"_s);
        QCOMPARE(page->header()->subtitleLabel()->text(), subtitle);
        QCOMPARE(page->status()->text(), status);
        QCOMPARE(statusColour(*page), Theme::ink());
        QCOMPARE(page->board()->cells(), Xiangqi::initialCells());
        QCOMPARE(page->undoButton()->text(), u"悔棋"_s);
        QCOMPARE(page->restartButton()->text(), u"重新开始"_s);
    }

    void selectionRules()
    {
        auto page = openXiangqiPage(false, true, 1);
        auto& p = *page;
        // Nothing selected: empty points and the side not to move are ignored.
        tapPoint(p, "e4");
        tapPoint(p, "h7");
        QCOMPARE(p.selected(), -1);
        tapPoint(p, "h2");
        QCOMPARE(p.selected(), sq("h2"));
        QCOMPARE(p.board()->selected(), sq("h2"));
        // The same piece again puts it down; another own piece replaces the selection.
        tapPoint(p, "h2");
        QCOMPARE(p.board()->selected(), -1);
        tapPoint(p, "h2");
        tapPoint(p, "b0");
        QCOMPARE(p.selected(), sq("b0"));
        // A point the horse cannot reach (its leg is blocked) warns and keeps the selection.
        tapPoint(p, "d1");
        QCOMPARE(p.status()->text(), u"这一步不合规则"_s);
        QCOMPARE(statusColour(p), Theme::warn());
        QCOMPARE(p.selected(), sq("b0"));
        QVERIFY(p.game().history().empty());
        // An enemy piece out of reach is refused the same way.
        tapPoint(p, "b9");
        QCOMPARE(p.selected(), sq("b0"));
        QCOMPARE(p.status()->text(), u"这一步不合规则"_s);
        // A legal destination moves and clears the selection.
        QSignalSpy moves(&p, &XiangqiGamePage::moveMade);
        tapPoint(p, "c2");
        QCOMPARE(moves.size(), 1);
        QCOMPARE(p.selected(), -1);
        QCOMPARE(p.board()->selected(), -1);
        QCOMPARE(p.board()->cells()[sq("c2")], 4);
        QCOMPARE(p.status()->text(), u"轮到黑方"_s);
        QCOMPARE(statusColour(p), Theme::ink());
        // Now Red's pieces are the ones that cannot be picked up.
        tapPoint(p, "c2");
        QCOMPARE(p.selected(), -1);
        tapPoint(p, "h7");
        QCOMPARE(p.selected(), sq("h7"));
        tapPoint(p, "g5"); // not on a line

        QCOMPARE(p.status()->text(), u"这一步不合规则"_s);
        tapPoint(p, "e7");
        QCOMPARE(p.status()->text(), u"轮到红方"_s);
    }

    void computerOpensAfterItsDelay()
    {
        QElapsedTimer clock;
        clock.start();
        auto page = openXiangqiPage(true, false, 4);
        QSignalSpy moves(page.get(), &XiangqiGamePage::moveMade);
        QVERIFY(page->computerThinking());
        QVERIFY(page->game().history().empty());
        // Taps are not the person's while the computer is Red to move.
        tapPoint(*page, "b2");
        QCOMPARE(page->selected(), -1);
        QVERIFY(moves.wait(kGenerous));
        // Coarse timers may fire up to 5% early.
        QVERIFY2(clock.elapsed() >= XiangqiGamePage::kOpeningDelayMs * 95 / 100,
            qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(moves.size(), 1);
        QCOMPARE(wire(page->game().turn()), 2);
        QCOMPARE(page->status()->text(), u"轮到你了"_s);
        QVERIFY(!page->computerThinking());
    }

    void oneReplyPerMove()
    {
        auto page = openXiangqiPage(true, true, 3);
        QSignalSpy moves(page.get(), &XiangqiGamePage::moveMade);
        tapPoint(*page, "h2");
        tapPoint(*page, "e2");
        QCOMPARE(page->status()->text(), u"电脑思考中…"_s);
        QVERIFY(page->computerThinking());
        QElapsedTimer clock;
        clock.start();
        // Taps while it thinks change nothing.
        tapPoint(*page, "e2");
        QCOMPARE(page->selected(), -1);
        QVERIFY(moves.wait(kGenerous));
        QVERIFY(clock.elapsed() >= XiangqiGamePage::kReplyDelayMs * 95 / 100 - 5);
        QCOMPARE(moves.size(), 2);
        QCOMPARE(Xiangqi::sideOf(page->game().at(moves[1].at(1).toInt())), Xiangqi::kBlack);
        QCOMPARE(page->status()->text(), u"轮到你了"_s);
        settle(XiangqiGamePage::kReplyDelayMs * 2);
        QCOMPARE(moves.size(), 2);
    }

    void undoTakesBackOneMoveAtATime()
    {
        auto page = openXiangqiPage(true, true, 3);
        page->setThinkDelays({ 10, 10, 10 });
        QSignalSpy moves(page.get(), &XiangqiGamePage::moveMade);
        tapPoint(*page, "h2");
        tapPoint(*page, "e2");
        QVERIFY(moves.wait(kGenerous));
        QCOMPARE(page->game().history().size(), 2u);
        const Xiangqi::Cells afterRed = page->game().history()[1].before;

        // The computer's reply goes first; then it is the computer's turn and taps are ignored.
        QTest::mouseClick(page->undoButton(), Qt::LeftButton);
        QCOMPARE(page->game().history().size(), 1u);
        QCOMPARE(page->board()->cells(), afterRed);
        QCOMPARE(wire(page->game().turn()), 2);
        QCOMPARE(page->status()->text(), u"已悔棋"_s);
        QVERIFY(!page->computerThinking());
        tapPoint(*page, "e2");
        QCOMPARE(page->selected(), -1);
        settle(50);
        QCOMPARE(moves.size(), 2); // no move is scheduled by undo

        // The person's own move next; then the person plays again.
        QTest::mouseClick(page->undoButton(), Qt::LeftButton);
        QVERIFY(page->game().history().empty());
        QCOMPARE(page->board()->cells(), Xiangqi::initialCells());
        QCOMPARE(wire(page->game().turn()), 1);
        QTest::mouseClick(page->undoButton(), Qt::LeftButton); // nothing left: nothing happens
        QCOMPARE(page->status()->text(), u"已悔棋"_s);
        tapPoint(*page, "b2");
        QCOMPARE(page->selected(), sq("b2"));
    }

    void undoSelectionAndColour()
    {
        auto page = openXiangqiPage(false, true, 1);
        tapPoint(*page, "a3");
        tapPoint(*page, "a4");
        tapPoint(*page, "a6");
        tapPoint(*page, "a7"); // backwards: refused in the warning colour
        QCOMPARE(statusColour(*page), Theme::warn());
        QTest::mouseClick(page->undoButton(), Qt::LeftButton);
        // The selection goes and the colour of the warning stays with the new text.
        QCOMPARE(page->selected(), -1);
        QCOMPARE(page->status()->text(), u"已悔棋"_s);
        QCOMPARE(statusColour(*page), Theme::warn());
        QCOMPARE(wire(page->game().turn()), 1);
    }

    void undoCancelsAWaitingReply()
    {
        auto page = openXiangqiPage(true, true, 4);
        page->setThinkDelays({ 30, 30, 30 });
        QSignalSpy moves(page.get(), &XiangqiGamePage::moveMade);
        tapPoint(*page, "h2");
        tapPoint(*page, "e2");
        QVERIFY(page->computerThinking());
        QTest::mouseClick(page->undoButton(), Qt::LeftButton);
        QVERIFY(!page->computerThinking());
        settle(150);
        // Without the cancel the computer would have played Red's move for the person.
        QCOMPARE(moves.size(), 1);
        QCOMPARE(page->board()->cells(), Xiangqi::initialCells());
        QCOMPARE(wire(page->game().turn()), 1);
    }

    void restartStartsOverAndCancelsTheWaitingMove()
    {
        auto page = openXiangqiPage(true, false, 2);
        page->setThinkDelays({ 30, 30, 30 });
        QSignalSpy moves(page.get(), &XiangqiGamePage::moveMade);
        // Restarting during the computer's opening delay leaves exactly one opening move.
        QTest::mouseClick(page->restartButton(), Qt::LeftButton);
        QTest::mouseClick(page->restartButton(), Qt::LeftButton);
        QCOMPARE(page->status()->text(), u"电脑执红先行"_s);
        QVERIFY(moves.wait(kGenerous));
        settle(150);
        QCOMPARE(moves.size(), 1);

        // Mid-game, with a selection: back to the start.
        const int from = [&] {
            for (int i = 0; i < Xiangqi::kCells; ++i)
                if (Xiangqi::sideOf(page->game().at(i)) == Xiangqi::kBlack
                    && !page->game().legalMoves(i).empty())
                    return i;
            return -1;
        }();
        clickPoint(page->board(), from);
        QCOMPARE(page->selected(), from);
        QTest::mouseClick(page->restartButton(), Qt::LeftButton);
        QCOMPARE(page->selected(), -1);
        QCOMPARE(page->board()->selected(), -1);
        QCOMPARE(page->board()->cells(), Xiangqi::initialCells());
        QVERIFY(page->game().history().empty());
        QVERIFY(moves.wait(kGenerous));
        QCOMPARE(moves.size(), 2);
    }

    void actionsBeforeTheFirstShowAreSafe()
    {
        XiangqiGamePage page(true, false, 3);
        page.setThinkDelays({ 20, 20, 20 });
        page.tapCell(sq("h2"));
        page.tapCell(-1);
        page.tapCell(1000);
        page.tapUndo();
        page.tapReset();
        QVERIFY(page.board() == nullptr);
        page.resize(390, 844);
        page.layoutIfNeeded();
        QCOMPARE(page.status()->text(), u"电脑执红先行"_s);
        QSignalSpy moves(&page, &XiangqiGamePage::moveMade);
        QVERIFY(moves.wait(kGenerous));
        settle(100);
        QCOMPARE(moves.size(), 1); // the opening scheduled before the show was cancelled
    }

    void closingWhileTheComputerThinks()
    {
        auto page = openXiangqiPage(true, false, 4);
        page->setThinkDelays({ 20, 20, 20 });
        page.reset();
        settle(100); // the dropped task must not touch the deleted page
    }

    void boardFollowsTheWindowSize()
    {
        auto page = openXiangqiPage(true, true, 1);
        QCOMPARE(page->board()->maximumHeight(), 410); // min(844 - 430, 366 * 1.12)
        page->resize(390, 600);
        page->layoutIfNeeded();
        QCOMPARE(page->board()->maximumHeight(), 170);
        page->resize(390, 300); // no room at all: no board rather than a negative height
        page->layoutIfNeeded();
        QCOMPARE(page->board()->maximumHeight(), 0);
    }
};

KL_WIDGET_TEST_MAIN(TestXiangqiPage)
#include "tst_xiangqipage.moc"
