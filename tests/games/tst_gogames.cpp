// Whole games of Go on the page, played with real clicks to the count: against the computer
// from both sides, and between two players on one device. A screenshot of a game in
// progress is saved to $KL_SCREENSHOT_DIR.
#include "gopagesupport.h"

#include <games/goai.h>
#include <ui/mainwindow.h>
#include <ui/navigationstack.h>
#include <ui/theme.h>

#include <QSignalSpy>

#include <utility>

using namespace Qt::StringLiterals;

class TestGoGames : public QObject {
    Q_OBJECT

private slots:
    // The person passes every turn, so the computer fills the board with its own stones and
    // eyes until none of its points is legal; its pass then ends the game, and all the board
    // is its area, whatever its random choices were.
    void personPassesComputerFillsTheBoard_data()
    {
        QTest::addColumn<bool>("playerFirst");
        QTest::addColumn<QString>("result");
        QTest::newRow("person black") << true << u"白棋胜 361:0"_s;
        QTest::newRow("person white") << false << u"黑棋胜 361:0"_s;
    }

    void personPassesComputerFillsTheBoard()
    {
        QFETCH(bool, playerFirst);
        QFETCH(QString, result);
        GoGamePage page(true, playerFirst, 2);
        page.setThinkDelays({ 0, 0, 0 });
        page.resize(390, 844);
        page.show();
        page.layoutIfNeeded();
        QSignalSpy placed(&page, &GoGamePage::stonePlaced);
        QVERIFY(waitForComputer(page));
        for (int round = 0; round < 400 && !page.game().over(); ++round) {
            QCOMPARE(page.game().turn(), page.personSide());
            const int before = placed.count();
            clickButton(page.passButton());
            QVERIFY(waitForComputer(page));
            if (!page.game().over()) {
                // Exactly one computer stone answers each pass.
                QCOMPARE(placed.count(), before + 1);
                QCOMPARE(page.status()->text(), u"轮到你了"_s);
            }
        }
        QVERIFY(page.game().over());
        QCOMPARE(page.status()->text(), result);
        QCOMPARE(page.status()->palette().color(QPalette::WindowText), Theme::good());
        QCOMPARE(page.capLabel()->text(), capText(0, 0, placed.count()));
        // Undo after the count reopens the game with the computer's last stone taken back.
        clickButton(page.undoButton());
        QVERIFY(!page.game().over());
        QCOMPARE(page.status()->text(), u"已悔棋"_s);
    }

    // Two players: a ko fought on the board; then a new game with a wall down the middle and
    // two passes, where black keeps columns 0-9 and white 10-18.
    void twoPlayersToTheCount()
    {
        MainWindow window;
        auto* page = new GoGamePage(false, true, 2);
        window.navigationStack()->push(page, false);
        window.show();
        page->layoutIfNeeded();

        const auto tap = [&](int row, int column) {
            const auto before = page->game().history().size();
            clickGoPoint(page->board(), pt(row, column));
            return page->game().history().size() == before + 1;
        };
        // .XO.   rows 5-7, columns 5-8: black takes at (6,7); white's retake at (6,6) is
        // XO.O   refused at once, and accepted after a move elsewhere by each side.
        // .XO.
        for (const auto& [row, column] : { std::pair { 5, 6 }, { 5, 7 }, { 6, 5 }, { 6, 6 },
                 { 7, 6 }, { 7, 7 }, { 0, 0 }, { 6, 8 }, { 6, 7 } })
            QVERIFY(tap(row, column));
        QCOMPARE(page->game().blackCaps(), 1);
        QCOMPARE(page->capLabel()->text(), capText(1, 0, 9));
        QVERIFY(!tap(6, 6));
        QCOMPARE(page->status()->text(), u"白方落子"_s);
        QVERIFY(tap(18, 18));
        QVERIFY(tap(0, 18));
        QVERIFY(tap(6, 6));
        QCOMPARE(page->game().whiteCaps(), 1);
        QCOMPARE(page->capLabel()->text(), capText(1, 1, 12));
        QVERIFY(saveScreenshot(&window, u"go-game"_s));

        // A new game: a wall down the middle, then two passes.
        clickButton(page->restartButton());
        for (int row = 0; row < GoGame::kSize; ++row) {
            QVERIFY(tap(row, 9));
            QVERIFY(tap(row, 10));
        }
        QCOMPARE(page->capLabel()->text(), capText(0, 0, 38));
        clickButton(page->passButton());
        QVERIFY(!page->game().over());
        clickButton(page->passButton());
        QVERIFY(page->game().over());
        QCOMPARE(page->status()->text(), u"黑棋胜 190:171"_s);
    }
};

KL_WIDGET_TEST_MAIN(TestGoGames)
#include "tst_gogames.moc"
