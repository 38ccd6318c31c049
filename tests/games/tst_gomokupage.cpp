// The Gomoku page against its real timers: the computer's delayed moves, taps while it
// thinks, undo and restart (including a computer move still waiting), wins and the full board.
#include "pagetestsupport.h"
#include <ui/pageheader.h>
#include <ui/softbutton.h>
#include <ui/theme.h>

#include <QElapsedTimer>
#include <QSignalSpy>

#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The page is a top-level widget owned by the caller, so it dies at the end of the test, or
// earlier on reset(). The explicit layout call settles the geometry before the first click. For a
// computer-first page the opening is already waiting when this returns, so a test that wants the
// shipped delay can't change it afterwards.
std::unique_ptr<GomokuGamePage> openPage(bool vsComputer, bool playerFirst, int difficulty)
{
    auto page = std::make_unique<GomokuGamePage>(vsComputer, playerFirst, difficulty);
    page->resize(390, 844);
    page->show();
    page->layoutIfNeeded();
    return page;
}

// The cancelling tests wait three delays for a move that must not come: short ones, the
// shipped delays being checked by their own tests.
constexpr ComputerGamePage::ThinkDelays kShortThink { 40, 40, 40 };

// Reads the palette role a QLabel paints its text with, so the tests compare the colour the page
// has set, not rendered pixels.
QColor statusColour(const GomokuGamePage& page)
{
    return page.status()->palette().color(QPalette::WindowText);
}

// Colour by (x + 2y) mod 4: a full board without any run longer than two. Black has 113
// points, white 112, so alternate moves fill it with black's stone as the 225th.
std::vector<int> drawOrder()
{
    // Row 0 starts black, black, white, white, and row 1 starts white, white, black, black. Even
    // rows hold 8 black points and odd rows 7, so 8 * 8 + 7 * 7 = 113. Down a column the colour
    // changes at each step; along both diagonals it changes after at most two.
    std::vector<int> black, white, order;
    for (int i = 0; i < GomokuAI::kCells; ++i)
        ((i % 15 + 2 * (i / 15)) % 4 < 2 ? black : white).push_back(i);
    // Takes one stone from each list in turn. At k = 112 white has run out, so the check on its
    // size keeps the read in bounds and leaves black's index 223, point (13, 14), as the last
    // move.
    for (std::size_t k = 0; k < black.size(); ++k) {
        order.push_back(black[k]);
        if (k < white.size())
            order.push_back(white[k]);
    }
    return order;
}

// The think delays, with room for a slow machine: a move comes after its delay, never before.
constexpr int kGenerous = 5000;

} // namespace

// Each test opens its own page, so no state passes between them. The effect of a click or an undo
// is checked at once, while a computer stone needs the event loop and is awaited through
// stonePlaced. QSignalSpy::wait() counts only signals that arrive after it starts, so whatever was
// recorded before can't satisfy it.
class TestGomokuPage : public QObject {
    Q_OBJECT

private slots:
    // Levels outside 1 to 4 are expected to show the name of the nearest one: -2 reads like 1, and
    // 9 reads like 4.
    void texts_data()
    {
        QTest::addColumn<bool>("vsComputer");
        QTest::addColumn<bool>("playerFirst");
        QTest::addColumn<int>("difficulty");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("hint");
        QTest::newRow("person first, easy") << true << true << 1 << u"人机对战"_s << u"你执黑先行"_s
                                            << u"点棋盘落子 · 五连获胜 · 当前 简单 AI"_s;
        QTest::newRow("computer first, top level")
            << true << false << 4 << u"人机对战"_s << u"电脑执黑，思考中…"_s
            << u"点棋盘落子 · 五连获胜 · 当前 超凡 AI"_s;
        // With two players no computer moves, yet the hint still names the level passed in, here
        // 3.
        QTest::newRow("two players keep the level name")
            << false << true << 3 << u"本地双人"_s << u"黑方先手，轮流落子"_s
            << u"点棋盘落子 · 五连获胜 · 当前 困难 AI"_s;
        QTest::newRow("level below range") << true << true << -2 << u"人机对战"_s << u"你执黑先行"_s
                                           << u"点棋盘落子 · 五连获胜 · 当前 简单 AI"_s;
        // The smallest int catches arithmetic done before the level is brought into range:
        // subtracting 1 from it, for example, would overflow, which is undefined for signed
        // values.
        QTest::newRow("lowest level there is")
            << true << true << std::numeric_limits<int>::min() << u"人机对战"_s << u"你执黑先行"_s
            << u"点棋盘落子 · 五连获胜 · 当前 简单 AI"_s;
        QTest::newRow("level above range") << true << true << 9 << u"人机对战"_s << u"你执黑先行"_s
                                           << u"点棋盘落子 · 五连获胜 · 当前 超凡 AI"_s;
    }

    // Everything is read before any wait, so the computer-first row still shows its thinking text
    // and an empty board.
    void texts()
    {
        QFETCH(bool, vsComputer);
        QFETCH(bool, playerFirst);
        QFETCH(int, difficulty);
        QFETCH(QString, subtitle);
        QFETCH(QString, status);
        QFETCH(QString, hint);
        auto page = openPage(vsComputer, playerFirst, difficulty);
        QCOMPARE(page->header()->titleLabel()->text(), u"五子棋"_s);
        QCOMPARE(page->header()->subtitleLabel()->text(), subtitle);
        QCOMPARE(page->header()->iconLabel()->text(), u"⚫"_s);
        QCOMPARE(page->status()->text(), status);
        QCOMPARE(statusColour(*page), Theme::ink());
        QCOMPARE(page->moveLabel()->text(), u"第 0 手"_s);
        QCOMPARE(page->undoButton()->text(), u"悔棋"_s);
        QCOMPARE(page->restartButton()->text(), u"重新开始"_s);
        QCOMPARE(page->hint()->text(), hint);
        // Black, 1 on the wire, is to move on an empty board whoever plays it, so this also holds
        // for the row where the computer opens.
        QCOMPARE(wire(page->turn()), 1);
        QVERIFY(!page->over());
    }

    // The expected height is the smaller of width - 24 and height - 420, but at least 240. The
    // phone gives min(366, 424) = 366; the short screen gives min(366, 180) = 180, raised to 240;
    // the wide one gives min(776, 280) = 280.
    void boardHeightFollowsTheScreen_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<int>("height");
        QTest::newRow("phone") << QSize(390, 844) << 366; // width - 24
        QTest::newRow("short") << QSize(390, 600) << 240; // floor
        QTest::newRow("wide") << QSize(800, 700) << 280; // height - 420
    }

    void boardHeightFollowsTheScreen()
    {
        QFETCH(QSize, screen);
        QFETCH(int, height);
        // The page is not shown here: resizing it and asking for the layout directly is enough to
        // get the board's height.
        GomokuGamePage page(false, true, 2);
        page.resize(screen);
        page.layoutIfNeeded();
        QCOMPARE(page.board()->height(), height);
    }

    void computerOpensAfterItsDelay()
    {
        // Started before the page exists, so the measured time includes the whole delay plus the
        // set-up. A slow machine can only lengthen it, and the lower bound below still holds.
        QElapsedTimer clock;
        clock.start();
        auto page = openPage(true, false, 2);
        QSignalSpy stones(page.get(), &GomokuGamePage::stonePlaced);
        QVERIFY(page->computerThinking());
        QCOMPARE(page->status()->text(), u"电脑执黑，思考中…"_s);
        QVERIFY(stones.wait(kGenerous));
        // The 5 ms of slack allow for a timer that fires slightly early.
        QVERIFY2(clock.elapsed() >= GomokuGamePage::kOpeningDelayMs - 5,
            qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(stones.size(), 1);
        QCOMPARE(stones.first().at(0).toInt(), 16); // levels 2-4 open at (1, 1)
        // The signal carries the point and then the colour; the computer opened, so its stone is
        // black.
        QCOMPARE(stones.first().at(1).toInt(), 1);
        QCOMPARE(page->status()->text(), u"轮到你了"_s);
        QCOMPARE(wire(page->turn()), 2);
        QCOMPARE(page->moveLabel()->text(), u"第 1 手"_s);
        VERIFY_CONSISTENT(*page);
    }

    void tapsWhileTheComputerThinksDoNothing()
    {
        // While the opening stone is being thought about.
        auto page = openPage(true, false, 3);
        QSignalSpy stones(page.get(), &GomokuGamePage::stonePlaced);
        // Point 112 is (7, 7), the centre. The same click is refused here and accepted after the
        // opening, so what differs is the turn, not the point.
        clickPoint(page->board(), 112);
        QCOMPARE(page->history().size(), 0u);
        QVERIFY(stones.wait(kGenerous));

        // While the reply is being thought about.
        QElapsedTimer clock;
        clickPoint(page->board(), 112);
        // The clock starts after the click has already scheduled the reply, so it can read
        // slightly less than the real delay; the slack in the check below covers that too.
        clock.start();
        QCOMPARE(page->history().size(), 2u);
        QCOMPARE(page->status()->text(), u"电脑思考中…"_s);
        QCOMPARE(statusColour(*page), Theme::muted());
        // Both points are empty, with stones just on the opening point and on 112, so these taps
        // can be turned down only because it is the computer's turn.
        clickPoint(page->board(), 113);
        clickPoint(page->board(), 0);
        QCOMPARE(page->history().size(), 2u);
        QVERIFY(stones.wait(kGenerous));
        QVERIFY(clock.elapsed() >= GomokuGamePage::kReplyDelayMs - 5);
        QCOMPARE(page->history().size(), 3u);
        QCOMPARE(page->board()->cells()[page->history().back()], 1);
        QCOMPARE(page->status()->text(), u"轮到你了"_s);

        // Taps on stones are ignored.
        clickPoint(page->board(), 112);
        // It is the person's turn now, so the refusal comes from the occupied point. A refused tap
        // must not start the computer thinking either.
        QCOMPARE(page->history().size(), 3u);
        QVERIFY(!page->computerThinking());
        VERIFY_CONSISTENT(*page);
    }

    void undoAgainstTheComputer()
    {
        auto page = openPage(true, true, 2);
        QSignalSpy stones(page.get(), &GomokuGamePage::stonePlaced);
        // Undo on an empty board changes just the status text and its colour; play then starts as
        // usual.
        QTest::mouseClick(page->undoButton(), Qt::LeftButton);
        QCOMPARE(page->status()->text(), u"还没有可以悔的棋"_s);
        QCOMPARE(statusColour(*page), Theme::warn());

        clickPoint(page->board(), 112);
        QVERIFY(stones.wait(kGenerous));
        clickPoint(page->board(), 50);
        QVERIFY(stones.wait(kGenerous));
        QCOMPARE(page->history().size(), 4u);
        // The reply is chosen by the computer, so the test remembers it instead of expecting a
        // fixed point.
        const int firstReply = page->history()[1];

        // Right after the reply: the reply and the person's move go.
        QTest::mouseClick(page->undoButton(), Qt::LeftButton);
        // Four stones become two: the second reply and the person's 50 are gone, while the first
        // pair stays in order.
        QCOMPARE(page->history(), (std::vector<int> { 112, firstReply }));
        QCOMPARE(page->status()->text(), u"已悔棋，轮到你了"_s);
        QCOMPARE(statusColour(*page), Theme::ink());
        QCOMPARE(page->moveLabel()->text(), u"第 2 手"_s);
        // The last-move mark moves back to the stone that is now last; after the next undo none is
        // left and it becomes -1.
        QCOMPARE(page->board()->lastIndex(), firstReply);
        QCOMPARE(wire(page->turn()), 1);
        VERIFY_CONSISTENT(*page);

        QTest::mouseClick(page->undoButton(), Qt::LeftButton);
        QCOMPARE(page->history().size(), 0u);
        QCOMPARE(page->board()->lastIndex(), -1);
        QCOMPARE(page->moveLabel()->text(), u"第 0 手"_s);
        VERIFY_CONSISTENT(*page);

        // Play goes on normally.
        clickPoint(page->board(), 30);
        QVERIFY(stones.wait(kGenerous));
        QCOMPARE(page->history().size(), 2u);
    }

    // The person plays white here, so an undo may go back as far as the computer's opening stone
    // but not remove it.
    void undoWhenTheComputerOpened()
    {
        auto page = openPage(true, false, 2);
        QSignalSpy stones(page.get(), &GomokuGamePage::stonePlaced);
        // Nothing of the person's yet, neither while it thinks nor after its opening stone.
        QTest::mouseClick(page->undoButton(), Qt::LeftButton);
        QCOMPARE(page->status()->text(), u"还没有可以悔的棋"_s);
        // A refused undo must leave the waiting opening alone; if it cancelled the move, this wait
        // would time out and the game would stand still with nobody to move.
        QVERIFY(stones.wait(kGenerous)); // the opening still comes
        QTest::mouseClick(page->undoButton(), Qt::LeftButton);
        QCOMPARE(page->status()->text(), u"还没有可以悔的棋"_s);
        QCOMPARE(page->history().size(), 1u);

        clickPoint(page->board(), 112);
        QVERIFY(stones.wait(kGenerous));
        QTest::mouseClick(page->undoButton(), Qt::LeftButton);
        // From 16, 112 and the reply, undo takes the last two. The opening stays and it is white's
        // turn again.
        QCOMPARE(page->history(), std::vector<int> { 16 });
        QCOMPARE(wire(page->turn()), 2);
        QCOMPARE(page->status()->text(), u"已悔棋，轮到你了"_s);
        VERIFY_CONSISTENT(*page);
    }

    void undoBetweenTwoPlayers()
    {
        auto page = openPage(false, true, 2);
        clickPoint(page->board(), 112);
        QCOMPARE(page->status()->text(), u"轮到白方"_s);
        clickPoint(page->board(), 113);
        QCOMPARE(page->status()->text(), u"轮到黑方"_s);
        clickPoint(page->board(), 114);

        // One stone per undo; the turn goes back to the colour that placed it.
        const struct {
            // Stones left after the undo, then the colour to move. Black's 114 goes first, leaving
            // 2 with black to move; white's 113 leaves 1 with white to move; black's 112 leaves 0
            // with black to move.
            std::size_t left;
            int turn;
        } steps[] = { { 2, 1 }, { 1, 2 }, { 0, 1 } };
        for (const auto& step : steps) {
            QTest::mouseClick(page->undoButton(), Qt::LeftButton);
            QCOMPARE(page->history().size(), step.left);
            QCOMPARE(wire(page->turn()), step.turn);
            QCOMPARE(page->status()->text(), u"已悔棋"_s);
            VERIFY_CONSISTENT(*page);
        }
        QTest::mouseClick(page->undoButton(), Qt::LeftButton);
        QCOMPARE(page->status()->text(), u"还没有可以悔的棋"_s);
        // The refused undo must not disturb the turn: the next stone is still black's.
        clickPoint(page->board(), 0);
        QCOMPARE(page->board()->cells()[0], 1);
    }

    void undoAfterAWinClearsTheLine()
    {
        auto page = openPage(false, true, 2);
        // Black along row 7, white along row 9; black's fifth stone wins.
        for (int x = 3; x <= 7; ++x) {
            // Black takes 108 to 112. White gets 138 to 141 and no fifth stone, since the loop
            // skips its click at x = 7, which leaves 142 open for the second half of the test.
            clickPoint(page->board(), 7 * 15 + x);
            if (x < 7)
                clickPoint(page->board(), 9 * 15 + x);
        }
        QVERIFY(page->over());
        QCOMPARE(page->status()->text(), u"黑棋五连获胜！"_s);
        QCOMPARE(statusColour(*page), Theme::good());
        QCOMPARE(page->board()->winLine(), (std::vector<int> { 108, 109, 110, 111, 112 }));
        clickPoint(page->board(), 0);
        // Five black and four white stones make 9; the tap on the empty corner after the win adds
        // none.
        QCOMPARE(page->history().size(), 9u);

        QTest::mouseClick(page->undoButton(), Qt::LeftButton);
        QVERIFY(!page->over());
        QVERIFY(page->board()->winLine().empty());
        QCOMPARE(page->history().size(), 8u);
        QCOMPARE(wire(page->turn()), 1);
        // Play resumes, and this time white completes its row.
        clickPoint(page->board(), 0);
        // Black has spent its move on the corner, so white's 142 joins 138 to 141 and wins. The
        // new line must be white's, with nothing kept from black's earlier one.
        clickPoint(page->board(), 9 * 15 + 7);
        QVERIFY(page->over());
        QCOMPARE(page->status()->text(), u"白棋五连获胜！"_s);
        QCOMPARE(page->board()->winLine(), (std::vector<int> { 138, 139, 140, 141, 142 }));
        VERIFY_CONSISTENT(*page);
    }

    void undoAfterAWinAgainstTheComputer_data()
    {
        QTest::addColumn<int>("difficulty");
        QTest::addColumn<bool>("personPlaysWell");
        // A greedy person against the random level usually wins; a person who only scatters
        // stones three points apart loses to level 2.
        QTest::newRow("the person wins") << 1 << true;
        QTest::newRow("the computer wins") << 2 << false;
    }

    void undoAfterAWinAgainstTheComputer()
    {
        QFETCH(int, difficulty);
        QFETCH(bool, personPlaysWell);
        auto page = openPage(true, true, difficulty);
        page->setThinkDelays({ 1, 1, 1 });
        QSignalSpy stones(page.get(), &GomokuGamePage::stonePlaced);
        // The guard bounds the loop; if it runs out with the game still open, the check after the
        // loop fails the test.
        for (int guard = 0; guard < 100 && !page->over(); ++guard) {
            int p = -1;
            if (personPlaysWell) {
                // The person always plays black in this test, so the move is picked for the first
                // side.
                p = GomokuAI::pick(page->board()->cells(), Side::First, 2).index();
            } else {
                // Walks a 5 by 5 grid of points and takes the first free one: k = 7 gives row 3,
                // column 6, index 51. No two grid points are adjacent, so these stones can't form
                // five. With all 25 taken, p stays -1 and the check below ends the test.
                for (int k = 0; k < 25 && p < 0; ++k) {
                    const int candidate = (k / 5) * 3 * 15 + (k % 5) * 3;
                    if (page->board()->cells()[candidate] == 0)
                        p = candidate;
                }
            }
            QVERIFY(p >= 0);
            clickPoint(page->board(), p);
            // After a winning stone by the person no reply comes, so waiting for one would fail
            // the test at its timeout.
            if (!page->over())
                QVERIFY(stones.wait(kGenerous));
        }
        QVERIFY(page->over());
        const std::size_t moves = page->history().size();
        const bool personWon = page->board()->cells()[page->history().back()] == 1;
        QCOMPARE(page->status()->text(), personWon ? u"你赢了！"_s : u"电脑赢了"_s);
        QCOMPARE(statusColour(*page), personWon ? Theme::good() : Theme::error());
        // At least five, not exactly five: a stone that joins two shorter runs can make a longer
        // line.
        QCOMPARE(page->board()->winLine().size() >= 5, true);

        QTest::mouseClick(page->undoButton(), Qt::LeftButton);
        QVERIFY(!page->over());
        QVERIFY(page->board()->winLine().empty());
        // Back to the person's turn: their winning stone alone, or the computer's winning
        // stone with the person's move before it.
        QCOMPARE(page->history().size(), moves - (personWon ? 1 : 2));
        // Black moves first, so on the person's turn both colours have equally many stones. A
        // person's win at 9 goes back to 8, and a computer's win at 10 also goes back to 8.
        QCOMPARE(page->history().size() % 2, 0u);
        QCOMPARE(wire(page->turn()), 1);
        QCOMPARE(page->status()->text(), u"已悔棋，轮到你了"_s);
        VERIFY_CONSISTENT(*page);
    }

    void fullBoardIsADraw()
    {
        auto page = openPage(false, true, 2);
        const std::vector<int> order = drawOrder();
        QCOMPARE(order.size(), 225u);
        // Stops one short of the end, so after 224 stones the board has a single empty point and
        // the game must still be open. The last click is made separately, to see the draw appear
        // with exactly that stone.
        for (std::size_t i = 0; i + 1 < order.size(); ++i) {
            clickPoint(page->board(), order[i]);
            QVERIFY2(!page->over(), qPrintable(QString::number(i)));
        }
        QCOMPARE(page->moveLabel()->text(), u"第 224 手"_s);
        clickPoint(page->board(), order.back());
        QVERIFY(page->over());
        QCOMPARE(page->status()->text(), u"棋盘下满，和棋"_s);
        QCOMPARE(statusColour(*page), Theme::warn());
        QCOMPARE(page->moveLabel()->text(), u"第 225 手"_s);
        QVERIFY(page->board()->winLine().empty());
        VERIFY_CONSISTENT(*page);
        // Undo reopens the last point for black.
        QTest::mouseClick(page->undoButton(), Qt::LeftButton);
        QVERIFY(!page->over());
        // The 225th stone was black's, so taking it back gives black the turn.
        QCOMPARE(wire(page->turn()), 1);
    }

    void undoCancelsTheWaitingMove()
    {
        auto page = openPage(true, true, 2);
        page->setThinkDelays(kShortThink);
        QSignalSpy stones(page.get(), &GomokuGamePage::stonePlaced);
        clickPoint(page->board(), 112);
        QVERIFY(page->computerThinking());
        stones.clear();
        // Undo while the computer thinks: only the person's stone goes, and no reply comes.
        QTest::mouseClick(page->undoButton(), Qt::LeftButton);
        QVERIFY(!page->computerThinking());
        QCOMPARE(page->history().size(), 0u);
        QCOMPARE(page->status()->text(), u"已悔棋，轮到你了"_s);
        // Here the timeout is the success: 120 ms pass, three times the reply delay, without a
        // stone.
        QVERIFY(!stones.wait(kShortThink.replyMs * 3));
        QCOMPARE(page->history().size(), 0u);

        // A new stone gets exactly one reply.
        clickPoint(page->board(), 100);
        QVERIFY(stones.wait(kGenerous));
        // A second stone within this time would mean that the cancelled reply had survived beside
        // the new one.
        QVERIFY(!stones.wait(kShortThink.replyMs * 3));
        QCOMPARE(page->history().size(), 2u);
        QCOMPARE(wire(page->turn()), 1);
        VERIFY_CONSISTENT(*page);
    }

    void restartCancelsTheWaitingMove()
    {
        auto page = openPage(true, true, 2);
        page->setThinkDelays(kShortThink);
        QSignalSpy stones(page.get(), &GomokuGamePage::stonePlaced);
        clickPoint(page->board(), 112);
        stones.clear();
        QTest::mouseClick(page->restartButton(), Qt::LeftButton);
        QCOMPARE(page->history().size(), 0u);
        // The opening text is back, not the undo text, because a restart begins a new game with
        // the person to move.
        QCOMPARE(page->status()->text(), u"你执黑先行"_s);
        QVERIFY(!stones.wait(kShortThink.replyMs * 3));
        // A value-initialised board has 0 in each cell, so this checks that every point is empty,
        // not just that the history is.
        QCOMPARE(page->board()->cells(), GomokuAI::Board {});
    }

    void restartWhenTheComputerOpensGivesOneOpening()
    {
        auto page = openPage(true, false, 2);
        page->setThinkDelays(kShortThink); // for the openings the restarts schedule
        QSignalSpy stones(page.get(), &GomokuGamePage::stonePlaced);
        // The page scheduled an opening when it was created, and both restarts schedule another.
        // Each restart has to drop the one before it, or several stones would arrive.
        QTest::mouseClick(page->restartButton(), Qt::LeftButton);
        QTest::mouseClick(page->restartButton(), Qt::LeftButton);
        QCOMPARE(page->status()->text(), u"电脑执黑，思考中…"_s);
        QVERIFY(stones.wait(kGenerous));
        QVERIFY(!stones.wait(kShortThink.openingMs * 3));
        QCOMPARE(stones.size(), 1);
        QCOMPARE(page->history(), std::vector<int> { 16 });

        // Restart in the middle of a game starts afresh.
        clickPoint(page->board(), 112);
        QVERIFY(stones.wait(kGenerous));
        QTest::mouseClick(page->restartButton(), Qt::LeftButton);
        QCOMPARE(page->history().size(), 0u);
        QCOMPARE(page->moveLabel()->text(), u"第 0 手"_s);
        QCOMPARE(page->board()->lastIndex(), -1);
        QVERIFY(stones.wait(kGenerous));
        // The new opening is the only stone: nothing of the earlier game is left in the history,
        // and its thinking has not added a stone of its own.
        QCOMPARE(page->history().size(), 1u);
    }

    void closingThePageDropsTheWaitingMove()
    {
        auto page = openPage(true, false, 2);
        // Makes sure a move really is waiting when the page is destroyed; otherwise the test would
        // pass without checking anything.
        QVERIFY(page->computerThinking());
        page.reset();
        // The task is dropped with its page: nothing runs into freed memory (the sanitizer
        // build checks this), and the event loop carries on.
        QTest::qWait(GomokuGamePage::kOpeningDelayMs * 2);
    }

    // A router or a test may drive the page before it was ever shown or laid out.
    void actionsWorkBeforeThePageIsShown()
    {
        GomokuGamePage page(false, true, 2);
        // Confirms the premise that constructing a page does not load its view, so the calls below
        // really reach it in that state.
        QVERIFY(!page.isViewLoaded());
        page.humanPlace(112);
        QCOMPARE(page.history(), std::vector<int> { 112 });
        QCOMPARE(page.board()->cells()[112], 1);
        page.tapUndo();
        QVERIFY(page.history().empty());
        // A new page for each action, so that undo and restart are each the first call made on a
        // page that has not been used yet.
        GomokuGamePage fresh(false, true, 2);
        fresh.tapUndo();
        QCOMPARE(fresh.status()->text(), u"还没有可以悔的棋"_s);
        GomokuGamePage other(true, false, 2);
        other.tapRestart();
        QVERIFY(other.computerThinking());
    }

    // Undo and restart are real 46-point buttons, not just a 46-point row.
    void buttonsAreFortySixHigh()
    {
        auto page = openPage(false, true, 2);
        QCOMPARE(page->undoButton()->height(), 46);
        QCOMPARE(page->restartButton()->height(), 46);
        // y() is relative to the parent widget, so equal values place the buttons side by side as
        // long as they share one.
        QCOMPARE(page->undoButton()->y(), page->restartButton()->y());
    }
};

// The class has Q_OBJECT inside a .cpp file, so its generated .moc is included at the end, after
// the full class definition; without it the meta-object that Qt Test uses to find the slots would
// be missing.
KL_WIDGET_TEST_MAIN(TestGomokuPage)
#include "tst_gomokupage.moc"
