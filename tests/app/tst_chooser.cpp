// The game chooser: its four steps on one container, and which page each path opens.
#include <app/chesstrainingpage.h>

#include <games/gui/computergamepage.h>
#include <games/gui/gogamepage.h>
#include <games/gui/gomokugamepage.h>
#include <games/gui/xiangqigamepage.h>
#include <online/roompage.h>
#include <ui/alert.h>
#include <ui/navigationstack.h>
#include <ui/pageheader.h>
#include <ui/taptarget.h>

#include "apptestsupport.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QScroller>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QList<QWidget*> bodyViews(const ChessTrainingPage& page)
{
    return page.body()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
}

// Taps a game card the way a finger does: press and release on it.
void tapCard(ChessTrainingPage& page, int game)
{
    for (QWidget* view : bodyViews(page)) {
        if (ChessTrainingPage::identifier(view) == QString::number(game)) {
            QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(40, 40));
            QCoreApplication::processEvents(); // the tapped card goes on the next turn
            return;
        }
    }
    QFAIL("no such card");
}

void tapChoice(ChessTrainingPage& page, const QString& title)
{
    for (auto* button : page.body()->findChildren<QAbstractButton*>()) {
        if (button->text() == title) {
            QTest::mouseClick(button, Qt::LeftButton);
            QCoreApplication::processEvents();
            return;
        }
    }
    QFAIL(qPrintable(u"no button "_s + title));
}

QString subtitle(const ChessTrainingPage& page) { return page.header()->subtitleLabel()->text(); }

} // namespace

class ChooserTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { initAppTest(); }
    void init();
    void cleanup() { delete m_stack; }
    void freshPage();
    void aDragOverACardIsNoTap();
    void stepsAndHeights();
    void opensTheChosenGame_data();
    void opensTheChosenGame();
    void onlineOpensTheGamesRoom_data();
    void onlineOpensTheGamesRoom();

private:
    ChessTrainingPage* m_page = nullptr;
    QPointer<NavigationStack> m_stack;
};

void ChooserTest::init()
{
    m_stack = new NavigationStack;
    m_stack->resize(390, 844);
    m_page = new ChessTrainingPage;
    m_stack->push(m_page, false);
    m_stack->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_stack));
}

void ChooserTest::freshPage()
{
    QCOMPARE(subtitle(*m_page), u"选择棋种"_s);
    QCOMPARE(bodyViews(*m_page).size(), 3);
    QCOMPARE(m_page->body()->height(), 368);
    QCOMPARE(m_page->body()->findChildren<QAbstractButton*>().size(), 0); // no back on step 0
    QTRY_COMPARE(bodyViews(*m_page).first()->width(), m_page->body()->width());
    QVERIFY(saveScreenshot(m_stack, u"chooser-games"_s));
}

// The cards tell a tap from a drag as the boards do: a finger that travels over a card (to
// scroll the page) opens nothing; one that wobbles a little still taps.
void ChooserTest::aDragOverACardIsNoTap()
{
    QWidget* card = bodyViews(*m_page).at(1);
    QTest::mousePress(card, Qt::LeftButton, {}, QPoint(40, 30));
    QTest::mouseMove(card, QPoint(40, 60));
    QTest::mouseRelease(card, Qt::LeftButton, {}, QPoint(40, 60));
    QCoreApplication::processEvents();
    QCOMPARE(m_page->step(), 0);
    QCOMPARE(subtitle(*m_page), u"选择棋种"_s);
    // The drag scrolled the page, which bounces back; a press while it still moves only
    // stops it, as a finger stops a fling.
    QTRY_VERIFY(QScroller::activeScrollers().isEmpty());
    QTest::mousePress(card, Qt::LeftButton, {}, QPoint(40, 30));
    QTest::mouseRelease(card, Qt::LeftButton, {}, QPoint(46, 35));
    QCoreApplication::processEvents();
    QCOMPARE(subtitle(*m_page), u"围棋 · 选择模式"_s);
}

void ChooserTest::stepsAndHeights()
{
    tapCard(*m_page, 0);
    QCOMPARE(subtitle(*m_page), u"五子棋 · 选择模式"_s);
    QCOMPARE(m_page->body()->height(), 248);
    QCOMPARE(bodyViews(*m_page).size(), 4); // three modes and the back button
    tapChoice(*m_page, u"人机对战"_s);
    QCOMPARE(subtitle(*m_page), u"五子棋 · 选择 AI 难度"_s);
    QCOMPARE(m_page->body()->height(), 308);
    QVERIFY(saveScreenshot(m_stack, u"chooser-levels"_s));
    tapChoice(*m_page, u"← 上一步"_s);
    tapChoice(*m_page, u"本地双人"_s); // two players skip the level
    QCOMPARE(subtitle(*m_page), u"五子棋 · 选择先后手"_s);
    QCOMPARE(m_page->body()->height(), 188);
    tapChoice(*m_page, u"← 上一步"_s); // one step back, even when the level was skipped
    QCOMPARE(subtitle(*m_page), u"五子棋 · 选择 AI 难度"_s);
    tapChoice(*m_page, u"← 上一步"_s);
    tapChoice(*m_page, u"← 上一步"_s);
    QCOMPARE(subtitle(*m_page), u"选择棋种"_s);
    QCOMPARE(m_page->body()->height(), 368);
}

void ChooserTest::opensTheChosenGame_data()
{
    QTest::addColumn<int>("game");
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<bool>("vsComputer");
    QTest::addColumn<bool>("playerFirst");
    QTest::addColumn<int>("difficulty");
    QTest::newRow("Go, computer, hard, second")
        << 1 << QStringList { u"人机对战"_s, u"困难"_s, u"后手（执白/黑）"_s } << true << false
        << 3;
    QTest::newRow("Xiangqi, two players")
        << 2 << QStringList { u"本地双人"_s, u"先手（执黑/红）"_s } << false << true << 1;
    QTest::newRow("Gomoku, computer, top level")
        << 0 << QStringList { u"人机对战"_s, u"超凡"_s, u"先手（执黑/红）"_s } << true << true << 4;
    // A level chosen, then two players: the last chosen level goes along.
    QTest::newRow("Gomoku, level then two players, second")
        << 0
        << QStringList { u"人机对战"_s, u"中等"_s, u"← 上一步"_s, u"← 上一步"_s, u"本地双人"_s,
               u"后手（执白/黑）"_s }
        << false << false << 2;
}

void ChooserTest::opensTheChosenGame()
{
    QFETCH(int, game);
    QFETCH(QStringList, choices);
    QFETCH(bool, vsComputer);
    QFETCH(bool, playerFirst);
    QFETCH(int, difficulty);
    tapCard(*m_page, game);
    for (const QString& choice : choices)
        tapChoice(*m_page, choice);
    QCOMPARE(m_stack->screens().size(), 2);
    Screen* top = m_stack->top();
    const char* expected = game == 0 ? "GomokuGamePage"
        : game == 1                  ? "GoGamePage"
                                     : "XiangqiGamePage";
    QCOMPARE(top->metaObject()->className(), expected);
    // What the opened page was given, as the page itself reports it.
    auto* opened = qobject_cast<ComputerGamePage*>(top);
    QVERIFY(opened);
    QCOMPARE(opened->vsComputer(), vsComputer);
    QCOMPARE(opened->playerFirst(), playerFirst);
    QCOMPARE(opened->difficulty(), difficulty);
    // Coming back shows the side choice again.
    QCOMPARE(m_page->step(), 3);
}

void ChooserTest::onlineOpensTheGamesRoom_data()
{
    QTest::addColumn<int>("game");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("subtitle");
    QTest::newRow("gomoku") << 0 << u"GomokuRoomPage"_s << u"五子棋房间"_s;
    QTest::newRow("go") << 1 << u"GoRoomPage"_s << u"围棋房间"_s;
    QTest::newRow("xiangqi") << 2 << u"XiangqiRoomPage"_s << u"象棋房间"_s;
}

void ChooserTest::onlineOpensTheGamesRoom()
{
    QFETCH(int, game);
    QFETCH(QString, page);
    QFETCH(QString, subtitle);
    tapCard(*m_page, game);
    tapChoice(*m_page, u"联机对战"_s);
    auto* room = qobject_cast<RoomPage*>(m_stack->top());
    QVERIFY(room);
    QCOMPARE(QString::fromLatin1(room->metaObject()->className()), page);
    QCOMPARE(room->game(), static_cast<Api::RoomGame>(game));
    bool titled = false;
    for (const auto* label : room->findChildren<QLabel*>())
        titled = titled || label->text() == subtitle;
    QVERIFY2(titled, qPrintable(subtitle));
    QCOMPARE(m_page->step(), 1);
}

QTEST_MAIN(ChooserTest)
#include "tst_chooser.moc"
