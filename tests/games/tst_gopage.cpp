// The Go page against its real timers: texts, the computer's delayed moves, taps while it
// thinks, refused stones, passes, undo and restart (including a computer move still waiting).
#include "gopagesupport.h"

#include <ui/pageheader.h>
#include <ui/theme.h>

#include <QElapsedTimer>
#include <QSignalSpy>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The layout is forced at once because board() stays null until the page has been laid out. The
// tests can then use the board without first running the event loop, which would also let timers
// fire.
std::unique_ptr<GoGamePage> openPage(bool vsComputer, bool playerFirst, int difficulty = 2)
{
    auto page = std::make_unique<GoGamePage>(vsComputer, playerFirst, difficulty);
    page->resize(390, 844);
    page->show();
    page->layoutIfNeeded();
    return page;
}

QColor statusColour(const GoGamePage& page)
{
    return page.status()->palette().color(QPalette::WindowText);
}

// Counts on the board widget rather than in the game, so a check with it also covers what the page
// has handed over for drawing. The page must already be laid out.
int stones(const GoGamePage& page)
{
    int n = 0;
    for (const auto c : page.board()->cells())
        n += c != 0;
    return n;
}

} // namespace

// Qt Test runs each private slot as a test and calls a slot with the suffix _data first to supply
// its rows. Each test builds its own page, so no game state or timer carries over.
class TestGoPage : public QObject {
    Q_OBJECT

private slots:
    // The column names must match the QFETCH names in texts(), and the types must match too. The
    // last row differs from the third only in playerFirst and expects the same texts, since the
    // flag has no effect between two people.
    void texts_data()
    {
        QTest::addColumn<bool>("vsComputer");
        QTest::addColumn<bool>("playerFirst");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("status");
        QTest::newRow("person first") << true << true << u"人机对战"_s << u"你执黑先行"_s;
        QTest::newRow("computer first") << true << false << u"人机对战"_s << u"电脑执黑先行"_s;
        QTest::newRow("two players") << false << true << u"本地双人"_s << u"黑方先行"_s;
        QTest::newRow("two players, side ignored")
            << false << false << u"本地双人"_s << u"黑方先行"_s;
    }

    void texts()
    {
        QFETCH(bool, vsComputer);
        QFETCH(bool, playerFirst);
        QFETCH(QString, subtitle);
        QFETCH(QString, status);
        auto page = openPage(vsComputer, playerFirst);
        QCOMPARE(page->header()->titleLabel()->text(), u"围棋"_s);
        QCOMPARE(page->header()->subtitleLabel()->text(), subtitle);
        QCOMPARE(page->header()->iconLabel()->text(), u"⚪"_s);
        QCOMPARE(page->status()->text(), status);
        QCOMPARE(statusColour(*page), Theme::ink());
        // The arguments are Black's captures, White's captures and the move number, all zero on a
        // fresh page.
        QCOMPARE(page->capLabel()->text(), capText(0, 0, 0));
        QCOMPARE(page->passButton()->text(), u"停一手"_s);
        QCOMPARE(page->undoButton()->text(), u"悔棋"_s);
        QCOMPARE(page->restartButton()->text(), u"重新开始"_s);
        for (auto* b : { page->passButton(), page->undoButton(), page->restartButton() }) {
            QCOMPARE(b->height(), 44);
            QCOMPARE(b->width(), page->passButton()->width());
        }
        QCOMPARE(page->rules()->text(),
            u"规则：19×19，提子按气计算，禁自杀与立即回提（简单劫争判定）；连续两次停一手进入数子。"_s);
        QCOMPARE(stones(*page), 0);
    }

    // The three rows each let a different limit decide: the smaller of width - 24 and height -
    // 430, but at least 240. The phone gives min(366, 414) = 366, the short screen min(366, 170)
    // raised to 240, and the wide one min(776, 270) = 270.
    void boardHeightFollowsTheScreen_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<int>("height");
        QTest::newRow("phone") << QSize(390, 844) << 366; // width - 24
        QTest::newRow("short") << QSize(390, 600) << 240; // floor
        QTest::newRow("wide") << QSize(800, 700) << 270; // height - 430
    }

    void boardHeightFollowsTheScreen()
    {
        QFETCH(QSize, screen);
        QFETCH(int, height);
        GoGamePage page(false, true, 2);
        page.resize(screen);
        page.layoutIfNeeded();
        QCOMPARE(page.board()->height(), height);
    }

    // Every public action before the page was ever shown is harmless.
    void actionsBeforeTheFirstShow()
    {
        // The computer would open this game, so an early pass, stone or reset could disturb the
        // opening. The indices -5 and 100000 lie outside the 361 points and must be ignored as
        // well.
        GoGamePage page(true, false, 2);
        page.tapPass();
        page.tapUndo();
        page.place(pt(3, 3));
        page.place(-5);
        page.place(100000);
        page.tapReset();
        page.tapPass();
        QVERIFY(page.board() == nullptr);
        page.resize(390, 844);
        page.layoutIfNeeded();
        // The first layout shows the untouched opening state, so none of the earlier passes or
        // stones was kept for later.
        QCOMPARE(page.status()->text(), u"电脑执黑先行"_s);
        QCOMPARE(page.capLabel()->text(), capText(0, 0, 0));
        QCOMPARE(stones(page), 0);
    }

    void computerOpensAfterTheResetDelay()
    {
        QElapsedTimer clock;
        // The clock starts before the page exists, so the measured time cannot come out shorter
        // than the delay itself. The 5 ms allowance below covers timers that fire slightly early.
        clock.start();
        auto page = openPage(true, false);
        QSignalSpy placed(page.get(), &GoGamePage::stonePlaced);
        QCOMPARE(page->status()->text(), u"电脑执黑先行"_s);
        QVERIFY(page->computerThinking());
        QCOMPARE(stones(*page), 0);
        QVERIFY(placed.wait(kGenerous));
        QVERIFY2(clock.elapsed() >= GoGamePage::kOpeningDelayMs - 5,
            qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(placed.count(), 1);
        // stonePlaced carries the board index first and the colour second, with 1 for Black.
        QCOMPARE(placed.at(0).at(1).toInt(), 1);
        QCOMPARE(stones(*page), 1);
        QCOMPARE(page->status()->text(), u"轮到你了"_s);
        QCOMPARE(page->capLabel()->text(), capText(0, 0, 1));
        QCOMPARE(page->board()->lastIndex(), placed.at(0).at(0).toInt());

        // Restart: the same opening again, from an empty board.
        clickButton(page->restartButton());
        QCOMPARE(stones(*page), 0);
        QCOMPARE(page->board()->lastIndex(), -1);
        QCOMPARE(page->status()->text(), u"电脑执黑先行"_s);
        // wait() returns true only for a signal that arrives after the call, so the opening stone
        // already recorded by the spy does not satisfy it.
        QVERIFY(placed.wait(kGenerous));
        QCOMPARE(stones(*page), 1);
    }

    void oneComputerStonePerPersonStoneAndTapsIgnoredWhileItThinks()
    {
        auto page = openPage(true, true);
        // All three delays are equal, so the test does not depend on which of them the page picks
        // for a given move.
        page->setThinkDelays({ 200, 200, 200 });
        QSignalSpy placed(page.get(), &GoGamePage::stonePlaced);
        const int points[] = { pt(3, 3), pt(15, 15), pt(3, 15), pt(15, 3), pt(9, 9) };
        int expected = 0;
        for (const int p : points) {
            // The computer's replies are not fixed in advance, so a listed point may already be
            // occupied. Tapping it would be refused and would upset the running count.
            if (page->game().at(p) != 0)
                continue; // the computer took it
            QElapsedTimer clock;
            clock.start();
            clickGoPoint(page->board(), p);
            expected += 1;
            // The person's stone is placed during the click itself, before any event loop runs, so
            // the count is already up by one here. The computer's stone adds the second one after
            // the wait.
            QCOMPARE(placed.count(), expected);
            QCOMPARE(page->status()->text(), u"电脑思考中…"_s);
            QVERIFY(page->computerThinking());
            // While it thinks, taps on empty points and the pass button do nothing.
            const int other = page->game().at(pt(0, 18)) == 0 ? pt(0, 18) : pt(18, 0);
            clickGoPoint(page->board(), other);
            clickButton(page->passButton());
            QCOMPARE(placed.count(), expected);
            // The turn is White's while the computer thinks, so an accepted pass would be counted
            // in the computer's name.
            QCOMPARE(page->game().passes(), 0);
            QVERIFY(waitForComputer(*page));
            QVERIFY(clock.elapsed() >= 200 - 5);
            expected += 1;
            QCOMPARE(placed.count(), expected);
            QCOMPARE(placed.last().at(1).toInt(), 2);
            QCOMPARE(page->status()->text(), u"轮到你了"_s);
            QCOMPARE(wire(page->game().turn()), 1);
        }
        // Each round adds two stones, so the running count doubles as the move number. Both
        // capture counters are still zero.
        QCOMPARE(page->capLabel()->text(), capText(0, 0, expected));
        // No stray stone comes later.
        QVERIFY(!placed.wait(500));
    }

    // .O.   The middle point is suicide for black; (0,0) is taken. Neither tap changes a
    // O.O   thing, the status included.
    // .O.
    void refusedTapsChangeNothing()
    {
        auto page = openPage(false, true);
        page->setGame(goGameFrom({ "XO.", "O.O", ".O." }, 1));
        // The reference values are taken after setGame, which replaces the position and may change
        // the texts. The board is copied by value, so it keeps the old stones for the comparison.
        const QString status = page->status()->text();
        const QString caps = page->capLabel()->text();
        const GoGame::Board cells = page->board()->cells();
        QSignalSpy placed(page.get(), &GoGamePage::stonePlaced);
        clickGoPoint(page->board(), pt(1, 1));
        clickGoPoint(page->board(), pt(0, 0));
        // This point holds a white stone, whereas (0,0) holds a black one: an occupied point is
        // refused whichever side owns it.
        clickGoPoint(page->board(), pt(0, 1));
        QCOMPARE(placed.count(), 0);
        QCOMPARE(page->board()->cells(), cells);
        QCOMPARE(page->status()->text(), status);
        QCOMPARE(page->capLabel()->text(), caps);
        QCOMPARE(wire(page->game().turn()), 1);
    }

    // Black takes at (1,2), then white's immediate retake at (1,1) is ignored.
    void koRetakeIgnoredOnThePage()
    {
        auto page = openPage(false, true);
        page->setGame(goGameFrom({ ".XO.", "XO.O", ".XO." }, 1));
        clickGoPoint(page->board(), pt(1, 2));
        QCOMPARE(page->status()->text(), u"白方落子"_s);
        QCOMPARE(page->game().blackCaps(), 1);
        // The drawn position has already put entries into the history, so the move number is read
        // back from the game instead of being written as 1.
        const int moves = int(page->game().history().size());
        QCOMPARE(page->capLabel()->text(), capText(1, 0, moves));
        clickGoPoint(page->board(), pt(1, 1));
        QCOMPARE(page->game().at(pt(1, 1)), 0);
        QCOMPARE(page->status()->text(), u"白方落子"_s);
        QCOMPARE(wire(page->game().turn()), 2);
    }

    // Black takes the ko and White plays elsewhere; White takes that stone back with undo and
    // still may not retake the ko at once.
    void koRetakeIgnoredAfterAnUndo()
    {
        auto page = openPage(false, true);
        page->setGame(goGameFrom({ ".XO.", "XO.O", ".XO." }, 1));
        clickGoPoint(page->board(), pt(1, 2));
        clickGoPoint(page->board(), pt(10, 10));
        QCOMPARE(page->game().at(pt(10, 10)), 2);
        // Undo must restore the position that the ko rule compares with, not just the stones.
        // Otherwise White's tap at (1,1) would be accepted as an ordinary capture.
        clickButton(page->undoButton());
        QCOMPARE(page->status()->text(), u"已悔棋"_s);
        QCOMPARE(wire(page->game().turn()), 2);
        clickGoPoint(page->board(), pt(1, 1));
        QCOMPARE(page->game().at(pt(1, 1)), 0);
        QCOMPARE(page->game().at(pt(1, 2)), 1);
        // The refused retake leaves the undo message standing, because only an accepted action
        // rewrites the status.
        QCOMPARE(page->status()->text(), u"已悔棋"_s);
        QCOMPARE(wire(page->game().turn()), 2);
    }

    void twoPlayersTakeTurnsAndCapture()
    {
        auto page = openPage(false, true);
        // Black (0,1), white (0,0), black (1,0) takes the corner stone.
        clickGoPoint(page->board(), pt(0, 1));
        QCOMPARE(page->status()->text(), u"白方落子"_s);
        clickGoPoint(page->board(), pt(0, 0));
        QCOMPARE(page->status()->text(), u"黑方落子"_s);
        // The white corner stone has just two neighbours, (0,1) and (1,0). Black already holds the
        // first, so this stone takes its last liberty.
        clickGoPoint(page->board(), pt(1, 0));
        QCOMPARE(page->game().at(pt(0, 0)), 0);
        QCOMPARE(page->capLabel()->text(), capText(1, 0, 3));
        QCOMPARE(page->board()->lastIndex(), pt(1, 0));
        // The move number falls with undo; the capture counter does not.
        clickButton(page->undoButton());
        QCOMPARE(page->status()->text(), u"已悔棋"_s);
        QCOMPARE(page->capLabel()->text(), capText(1, 0, 2));
        QCOMPARE(page->board()->lastIndex(), pt(0, 0));
        // Undo puts the captured stone back on the board although Black's counter stays at 1, so
        // the counter cannot be used to work out which stones are missing.
        QCOMPARE(page->game().at(pt(0, 0)), 2);
        QCOMPARE(wire(page->game().turn()), 1);
    }

    void personPassesAndTheComputerAnswers()
    {
        auto page = openPage(true, true);
        page->setThinkDelays({ 200, 200, 200 });
        QSignalSpy passed(page.get(), &GoGamePage::passed);
        QSignalSpy placed(page.get(), &GoGamePage::stonePlaced);
        clickButton(page->passButton());
        QCOMPARE(passed.count(), 1);
        // After a pass the status reports the turn and the pass count instead of the usual
        // thinking text, although the computer's reply is already scheduled.
        QCOMPARE(page->status()->text(), u"轮到白方（已停一手 1 次）"_s);
        QVERIFY(page->computerThinking());
        QVERIFY(waitForComputer(*page));
        QCOMPARE(placed.count(), 1);
        QCOMPARE(page->status()->text(), u"轮到你了"_s);
        // A stone breaks the series of passes, so the person's earlier pass no longer counts
        // towards ending the game.
        QCOMPARE(page->game().passes(), 0);
    }

    // Black everywhere but 36 eyes: after the person fills one, every point the computer can
    // try is suicide for white, so it passes.
    void computerPassesWhenNothingIsLegal()
    {
        auto page = openPage(true, true);
        page->setThinkDelays({ 200, 200, 200 });
        page->setGame(goGameFrom(eyesBoard(), 1));
        QSignalSpy passed(page.get(), &GoGamePage::passed);
        clickGoPoint(page->board(), pt(1, 1));
        QCOMPARE(page->status()->text(), u"电脑思考中…"_s);
        QVERIFY(waitForComputer(*page));
        QCOMPARE(passed.count(), 1);
        // The signal's argument is the side that passed, here 2 for White.
        QCOMPARE(passed.at(0).at(0).toInt(), 2);
        QCOMPARE(page->status()->text(), u"轮到黑方（已停一手 1 次）"_s);
        QCOMPARE(wire(page->game().turn()), 1);
        // The person's pass then ends the game by the count.
        clickButton(page->passButton());
        // The computer's pass was the first of the series and this is the second in a row, which
        // triggers the count. With no white stone on the board, all 19 × 19 = 361 points go to
        // Black.
        QVERIFY(page->game().over());
        QCOMPARE(page->status()->text(), u"黑棋胜 361:0"_s);
        QCOMPARE(statusColour(*page), Theme::good());
    }

    void undoWithNothingToTakeBackDoesNothing()
    {
        auto page = openPage(false, true);
        // A pass is not entered in the history, so undo finds no move to take back here. It must
        // then leave the pass count alone too, rather than treat the pass as the last move.
        clickButton(page->passButton());
        const QString status = page->status()->text();
        clickButton(page->undoButton());
        QCOMPARE(page->status()->text(), status);
        QCOMPARE(page->game().passes(), 1);
    }

    void undoAfterTheCountReopensTheGame()
    {
        auto page = openPage(false, true);
        clickGoPoint(page->board(), pt(9, 9));
        clickButton(page->passButton());
        QCOMPARE(page->status()->text(), u"轮到黑方（已停一手 1 次）"_s);
        clickButton(page->passButton());
        QVERIFY(page->game().over());
        // The single black stone is enough for 361 points: the empty region touches only Black, so
        // it counts as Black's area together with the stone.
        QCOMPARE(page->status()->text(), u"黑棋胜 361:0"_s);
        QCOMPARE(statusColour(*page), Theme::good());
        // Over: taps and passes do nothing.
        clickGoPoint(page->board(), pt(3, 3));
        clickButton(page->passButton());
        QCOMPARE(page->game().at(pt(3, 3)), 0);
        QCOMPARE(page->status()->text(), u"黑棋胜 361:0"_s);

        // Undo goes back past both passes to the last stone and removes it, so the move number
        // drops to 0 and Black is to move again.
        clickButton(page->undoButton());
        QVERIFY(!page->game().over());
        QCOMPARE(page->status()->text(), u"已悔棋"_s);
        QCOMPARE(statusColour(*page), Theme::good()); // undo leaves the colour
        QCOMPARE(page->capLabel()->text(), capText(0, 0, 0));
        clickGoPoint(page->board(), pt(3, 3));
        QCOMPARE(page->game().at(pt(3, 3)), 1);
        // The next accepted stone is what resets the status colour after a finished game.
        QCOMPARE(statusColour(*page), Theme::ink());
    }

    // A computer reply still waiting when the person undoes or restarts never arrives.
    void undoAndRestartCancelAWaitingComputerMove()
    {
        auto page = openPage(true, true);
        page->setThinkDelays({ 200, 200, 200 });
        QSignalSpy placed(page.get(), &GoGamePage::stonePlaced);
        clickGoPoint(page->board(), pt(3, 3));
        QVERIFY(page->computerThinking());
        // The reply has not been played yet, so a single undo removes just the person's stone and
        // returns the turn to Black.
        clickButton(page->undoButton());
        QVERIFY(!page->computerThinking());
        QCOMPARE(stones(*page), 0);
        QCOMPARE(wire(page->game().turn()), 1);
        QVERIFY(!placed.wait(500));
        // The one recorded signal is the person's own stone, which undo does not erase from the
        // spy.
        QCOMPARE(placed.count(), 1);

        clickGoPoint(page->board(), pt(3, 3));
        clickButton(page->restartButton());
        // The spy already holds the second stone of the person, so only a late computer move could
        // end this wait early.
        QVERIFY(!placed.wait(500));
        QCOMPARE(stones(*page), 0);
        QCOMPARE(page->status()->text(), u"你执黑先行"_s);
    }

    // After undoing the computer's stone the turn is the computer's: taps wait until the
    // person passes (or undoes once more); no computer move is scheduled by undo.
    void afterUndoingTheComputersStoneThePersonPassesOrUndoes()
    {
        auto page = openPage(true, true);
        page->setThinkDelays({ 20, 20, 20 });
        clickGoPoint(page->board(), pt(3, 3));
        QVERIFY(waitForComputer(*page));
        clickButton(page->undoButton());
        QVERIFY(!page->computerThinking());
        QCOMPARE(wire(page->game().turn()), 2);
        // The point is empty and nothing is being computed, yet the tap is ignored because the
        // turn belongs to White, the computer's side.
        clickGoPoint(page->board(), pt(9, 9));
        QCOMPARE(page->game().at(pt(9, 9)), 0);
        // This pass is made for White, whose turn it is. It hands the move back to Black, which is
        // why no computer move follows and the next tap is accepted.
        clickButton(page->passButton());
        QCOMPARE(page->status()->text(), u"轮到黑方（已停一手 1 次）"_s);
        QVERIFY(!page->computerThinking());
        clickGoPoint(page->board(), pt(9, 9));
        QCOMPARE(page->game().at(pt(9, 9)), 1);
    }

    // Level 4 searches on a worker: the window keeps answering while it thinks, and the stone
    // comes once both the delay and the search are over.
    void levelFourSearchesOffTheMainThread()
    {
        auto page = openPage(true, true, 4);
        page->setThinkDelays({ 20, 20, 20 });
        // The second value is the search time in milliseconds. At 300 it is far longer than the 20
        // ms delay, so the check after 100 ms falls between the end of the delay and the end of
        // the search.
        page->setSearchBudget(0, 300);
        QSignalSpy placed(page.get(), &GoGamePage::stonePlaced);
        clickGoPoint(page->board(), pt(3, 3));
        QCOMPARE(page->status()->text(), u"电脑思考中…"_s);
        // Past the delay the search still runs, and events are still handled.
        QTest::qWait(100);
        QVERIFY(page->computerThinking());
        clickGoPoint(page->board(), pt(9, 9));
        // An empty point here shows that the tap was handled and refused during the search, not
        // held back and applied afterwards.
        QCOMPARE(page->game().at(pt(9, 9)), 0);
        QVERIFY(waitForComputer(*page));
        // One stone is the person's and one the computer's, so the search result was applied
        // exactly once.
        QCOMPARE(placed.count(), 2);
        QCOMPARE(placed.last().at(1).toInt(), 2);
        QCOMPARE(page->status()->text(), u"轮到你了"_s);
    }

    // Undo, restart and closing the page call off a search that would otherwise run for a
    // minute; none of them waits for it.
    void undoRestartAndLeavingStopASearch()
    {
        auto page = openPage(true, true, 4);
        page->setThinkDelays({ 10, 10, 10 });
        page->setSearchBudget(0, 60000);
        QSignalSpy placed(page.get(), &GoGamePage::stonePlaced);
        QElapsedTimer clock;
        clock.start();
        clickGoPoint(page->board(), pt(3, 3));
        // 50 ms is longer than the 10 ms delay, so the undo arrives while the search is under way
        // and not merely while the timer is waiting.
        QTest::qWait(50);
        clickButton(page->undoButton());
        QVERIFY(!page->computerThinking());
        QCOMPARE(stones(*page), 0);
        clickGoPoint(page->board(), pt(3, 3));
        QTest::qWait(50);
        clickButton(page->restartButton());
        QVERIFY(!page->computerThinking());
        QCOMPARE(stones(*page), 0);
        clickGoPoint(page->board(), pt(3, 3));
        QTest::qWait(50);
        // All three stones are the person's, so neither cancelled search delivered its result
        // after the undo or the restart.
        QCOMPARE(placed.count(), 3);
        page.reset(); // closing the page joins the stopped worker
        // The limit is half of one 60 s search, so waiting out even one of the three would exceed
        // it, while the pauses in the test add up to only 150 ms.
        QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
    }

    void closingThePageDropsTheWaitingMove()
    {
        auto page = openPage(true, false);
        page->setThinkDelays({ 10, 10, 10 });
        // The page already scheduled an opening move when it was laid out. The reset replaces it
        // and leaves a move pending again, which is the state the page must be closed in.
        page->tapReset();
        QVERIFY(page->computerThinking());
        page.reset();
        QTest::qWait(50); // the dropped timer would have fired by now
    }
};

// Supplies the program's main function for this test class. The moc include after it is needed
// because a class with Q_OBJECT is defined in a .cpp file.
KL_WIDGET_TEST_MAIN(TestGoPage)
#include "tst_gopage.moc"
