// Whole Xiangqi games played through the page with real clicks: against the computer at each
// level (the person's moves chosen by the strong player's rule, so the games end) and between
// two people, with the board, the status line and the end of the game checked at every move.
// Also the screenshot of a game in progress.
#include "screenshots.h"
#include "xiangqipagesupport.h"
#include "xiangqitext.h"
#include <games/xiangqiai.h>
#include <ui/softbutton.h>
#include <ui/theme.h>

#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

constexpr int kGenerous = 5000;
// Games between one-ply players can wander for ever; the seeds below end well inside this.
constexpr int kMaxPlies = 600;

QString turnText(const XiangqiGamePage& page)
{
    if (!page.vsComputer())
        return page.game().turn() == Xiangqi::kRed ? u"轮到红方"_s : u"轮到黑方"_s;
    return page.game().turn() == page.personSide() ? u"轮到你了"_s : u"电脑思考中…"_s;
}

// One person's move by two clicks; false when it did not go through.
bool clickMove(XiangqiGamePage& page, Random& rng, int level)
{
    const auto move = XiangqiAI::pick(page.game(), level, rng);
    if (!move)
        return false;
    const std::size_t before = page.game().history().size();
    clickPoint(page.board(), move->from);
    clickPoint(page.board(), move->to);
    return page.game().history().size() == before + 1;
}

} // namespace

class TestXiangqiGames : public QObject {
    Q_OBJECT

private:
    // Plays until the game ends; checks the page after every move.
    void playOut(XiangqiGamePage& page, Random& red, Random& black, int redLevel, int blackLevel)
    {
        QSignalSpy moves(&page, &XiangqiGamePage::moveMade);
        int plies = 0;
        while (!page.game().over() && plies < kMaxPlies) {
            const Side side = page.game().turn();
            if (page.vsComputer() && side != page.personSide()) {
                QVERIFY(page.computerThinking());
                QVERIFY(moves.wait(kGenerous));
            } else {
                QVERIFY2(clickMove(page, side == Xiangqi::kRed ? red : black,
                             side == Xiangqi::kRed ? redLevel : blackLevel),
                    qPrintable(QString::number(plies)));
            }
            ++plies;
            QCOMPARE(page.board()->cells(), page.game().cells());
            QCOMPARE(page.board()->selected(), -1);
            if (!page.game().over()) {
                QCOMPARE(page.status()->text(), turnText(page));
                QCOMPARE(page.computerThinking(),
                    page.vsComputer() && page.game().turn() != page.personSide());
            }
        }
        QVERIFY2(page.game().over(), "the game did not end");
        QCOMPARE(moves.size(), plies);
        QCOMPARE(page.status()->text(), QString::fromStdString(page.game().endText()));
        QCOMPARE(statusColour(page), Theme::good());
        QVERIFY(!page.computerThinking());
    }

    // After the end taps do nothing; undo reopens the game for the side that moved last.
    void checkOverThenUndo(XiangqiGamePage& page)
    {
        const auto& last = page.game().history().back();
        const auto mover = Xiangqi::sideOf(last.before[last.from]);
        const auto cells = page.game().cells();
        for (int i = 0; i < Xiangqi::kCells; ++i)
            clickPoint(page.board(), i);
        QCOMPARE(page.selected(), -1);
        QCOMPARE(page.game().cells(), cells);
        QTest::mouseClick(page.undoButton(), Qt::LeftButton);
        QVERIFY(!page.game().over());
        QCOMPARE(page.game().turn(), mover);
        QCOMPARE(page.status()->text(), u"已悔棋"_s);
    }

private slots:
    void againstTheComputer_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("playerFirst");
        QTest::addColumn<int>("seed");
        for (int level = 1; level <= 4; ++level)
            QTest::addRow("level %d, person Red", level) << level << true << 4;
        QTest::newRow("level 4, computer Red") << 4 << false << 6;
        QTest::newRow("level 1, computer Red") << 1 << false << 11;
    }
    void againstTheComputer()
    {
        QFETCH(int, level);
        QFETCH(bool, playerFirst);
        QFETCH(int, seed);
        auto page = openXiangqiPage(true, playerFirst, level);
        page->setThinkDelays({ 0, 0, 0 });
        // Level 4 by nodes, not by time: the same game on any machine.
        page->setSearchBudget(5000, 0);
        page->setRandom(std::make_unique<SeededRandom>(seed + 100));
        page->tapReset(); // the opening with the short delay
        SeededRandom person(seed);
        playOut(*page, person, person, 4, 4);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(page->game().winner().has_value());
        checkOverThenUndo(*page);
    }

    void betweenTwoPeople()
    {
        auto page = openXiangqiPage(false, true, 1);
        SeededRandom red(4), black(104);
        playOut(*page, red, black, 4, 1);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(page->status()->text().endsWith(u"胜（将死/困毙）"_s)
            || page->status()->text().contains(u"擒"_s));
        checkOverThenUndo(*page);
    }

    void screenshot()
    {
        auto page = openXiangqiPage(true, true, 3);
        page->setThinkDelays({ 0, 0, 0 });
        page->setRandom(std::make_unique<SeededRandom>(7));
        SeededRandom person(7);
        QSignalSpy moves(page.get(), &XiangqiGamePage::moveMade);
        for (int k = 0; k < 5; ++k) {
            QVERIFY(clickMove(*page, person, 2));
            QVERIFY(moves.wait(kGenerous));
        }
        clickPoint(page->board(), sq("e0")); // a general, ringed
        QCOMPARE(page->selected(), sq("e0"));
        QVERIFY(saveScreenshot(page.get(), u"xiangqi-game"_s));
    }
};

KL_WIDGET_TEST_MAIN(TestXiangqiGames)
#include "tst_xiangqigames.moc"
