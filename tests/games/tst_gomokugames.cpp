// Whole games on the page, played with real clicks: against each computer level from both
// sides, and between two players on one device. Screenshots of a game in progress and of a
// win are saved to $KL_SCREENSHOT_DIR.
#include "pagetestsupport.h"
#include <ui/mainwindow.h>
#include <ui/navigationstack.h>
#include <ui/softbutton.h>

#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

constexpr int kGenerous = 5000;

// The status a finished game must show, given who placed the last stone.
QString finalStatus(const GomokuGamePage& page)
{
    const auto& cells = page.board()->cells();
    const int last = page.history().back();
    const Side side = cells[last] == 1 ? Side::First : Side::Second;
    if (!GomokuAI::winLine(cells, last, side))
        return u"棋盘下满，和棋"_s;
    if (!page.vsComputer())
        return (side == Side::First ? u"黑棋"_s : u"白棋"_s) + u"五连获胜！"_s;
    return side == page.personSide() ? u"你赢了！"_s : u"电脑赢了"_s;
}

} // namespace

class TestGomokuGames : public QObject {
    Q_OBJECT

private:
    // Plays until the end; the person's (or both players') points come from `choose`.
    // `snapshotAt` > 0 saves the window after that many stones.
    template <class Choose>
    void playToTheEnd(GomokuGamePage& page, QWidget& window, Choose choose,
        std::size_t snapshotAt = 0, const QString& snapshotName = {})
    {
        QSignalSpy stones(&page, &GomokuGamePage::stonePlaced);
        if (page.computerThinking())
            QVERIFY(stones.wait(kGenerous));
        for (int guard = 0; guard < 230 && !page.over(); ++guard) {
            const Side mover = page.turn();
            const int p = choose(page.board()->cells(), mover);
            QVERIFY(p >= 0 && page.board()->cells()[p] == 0);
            const std::size_t before = page.history().size();
            clickPoint(page.board(), p);
            QCOMPARE(page.history().size(), before + 1);
            QCOMPARE(page.history().back(), p);
            if (!page.over()) {
                if (page.vsComputer()) {
                    QCOMPARE(page.status()->text(), u"电脑思考中…"_s);
                    QVERIFY(stones.wait(kGenerous));
                    QCOMPARE(page.history().size(), before + 2);
                    if (!page.over())
                        QCOMPARE(page.status()->text(), u"轮到你了"_s);
                } else {
                    QCOMPARE(page.status()->text(),
                        mover == Side::First ? u"轮到白方"_s : u"轮到黑方"_s);
                }
            }
            VERIFY_CONSISTENT(page);
            if (snapshotAt > 0 && page.history().size() >= snapshotAt && !snapshotName.isEmpty()) {
                QVERIFY(window.grab().save(screenshotDir() + u'/' + snapshotName));
                snapshotAt = 0;
            }
        }
        QVERIFY(page.over());
        QCOMPARE(page.status()->text(), finalStatus(page));
        const int last = page.history().back();
        const auto line = GomokuAI::winLine(page.board()->cells(), last,
            page.board()->cells()[last] == 1 ? Side::First : Side::Second);
        QCOMPARE(page.board()->winLine(), line.value_or(std::vector<int> {}));
        // Nothing more happens after the end: taps are ignored and no computer move comes.
        const std::size_t moves = page.history().size();
        for (int i = 0; i < GomokuAI::kCells; ++i) {
            if (page.board()->cells()[i] == 0) {
                clickPoint(page.board(), i);
                break;
            }
        }
        QVERIFY(!page.computerThinking());
        QCOMPARE(page.history().size(), moves);
    }

private slots:
    void againstTheComputer_data()
    {
        QTest::addColumn<int>("difficulty");
        QTest::addColumn<bool>("playerFirst");
        for (int level = 1; level <= 4; ++level) {
            QTest::addRow("level %d, person first", level) << level << true;
            QTest::addRow("level %d, computer first", level) << level << false;
        }
    }

    void againstTheComputer()
    {
        QFETCH(int, difficulty);
        QFETCH(bool, playerFirst);
        MainWindow window;
        auto* page = new GomokuGamePage(true, playerFirst, difficulty);
        page->setThinkDelays({ 1, 1, 1 });
        window.navigationStack()->push(page, false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The person plays the computer's own evaluation at level 3, with a little
        // variety from a seeded source in the first moves so games differ by row.
        SeededRandom rng(static_cast<std::uint64_t>(difficulty * 2 + playerFirst));
        int personMoves = 0;
        playToTheEnd(*page, window, [&](const GomokuAI::Board& cells, Side side) {
            return GomokuAI::pick(cells, side, personMoves++ < 2 ? 1 : 3, rng).index();
        });
        qInfo("%s after %zu stones", qPrintable(page->status()->text()), page->history().size());
    }

    void betweenTwoPlayers()
    {
        MainWindow window;
        auto* page = new GomokuGamePage(false, true, 2);
        window.navigationStack()->push(page, false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        SeededRandom rng(7);
        int moves = 0;
        playToTheEnd(*page, window, [&](const GomokuAI::Board& cells, Side side) {
            return GomokuAI::pick(cells, side, moves++ < 4 ? 1 : 2, rng).index();
        });
        qInfo("%s after %zu stones", qPrintable(page->status()->text()), page->history().size());
    }

    // A game against level 2 as it looks on a phone-sized window: in progress, then won
    // with the yellow line.
    void screenshots()
    {
        MainWindow window;
        auto* page = new GomokuGamePage(true, true, 2);
        page->setThinkDelays({ 1, 1, 1 });
        window.navigationStack()->push(page, false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The person plays the computer's own evaluation; the screenshot after 12 stones
        // shows a game in progress, the last one the computer's five with its yellow line.
        SeededRandom rng(3);
        playToTheEnd(
            *page, window,
            [&](const GomokuAI::Board& cells, Side side) {
                return GomokuAI::pick(cells, side, 2, rng).index();
            },
            12, u"gomoku-game.png"_s);
        QVERIFY(window.grab().save(screenshotDir() + u"/gomoku-win.png"_s));
        QVERIFY(!page->board()->winLine().empty());
    }
};

KL_WIDGET_TEST_MAIN(TestGomokuGames)
#include "tst_gomokugames.moc"
