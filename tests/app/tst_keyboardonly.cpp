// The app with the keyboard alone: a member signs in on the real backend stand-in, walks the
// home menu with Tab and the arrows, opens every entry with Return and comes back with Escape,
// and goes through the game chooser to a game page. No click anywhere.
#include "apptestsupport.h"
#include "standin.h"
#include "testserver.h"

#include <app/appdelegate.h>
#include <app/chesstrainingpage.h>
#include <app/homeviewcontroller.h>
#include <app/loginviewcontroller.h>

#include <api/api.h>
#include <games/gui/computergamepage.h>
#include <games/gui/goboard.h>
#include <games/gui/gogamepage.h>
#include <ui/klbutton.h>
#include <ui/mainwindow.h>
#include <ui/navigationstack.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The thirty entries as the grid shows them, three to a row.
const QStringList& entryTexts()
{
    static const QStringList texts {
        u"🎮 棋类训练"_s,
        u"🏆 连胜排行"_s,
        u"📅 赛季进阶赛"_s,
        u"💬 聊天室"_s,
        u"👥 好友系统"_s,
        u"✉️ 私聊"_s,
        u"🏠 用户小主页"_s,
        u"📝 留言板"_s,
        u"🟢 在线列表"_s,
        u"🌟 赛季页"_s,
        u"📀 充值猫币"_s,
        u"📈 累充等级"_s,
        u"🔮 今日运势"_s,
        u"🛍 商城"_s,
        u"🧰 实用工具"_s,
        u"💳 星湾会员"_s,
        u"🧬 越狱定制"_s,
        u"🧩 巨魔商店"_s,
        u"📱 手机下载"_s,
        u"🔑 兑换中心"_s,
        u"🐟 兑换小鱼干"_s,
        u"🍖 投喂小猫"_s,
        u"📋 记录页"_s,
        u"📖 网站故事"_s,
        u"🌐 网络加速"_s,
        u"🛡 病毒检测"_s,
        u"⚙️ 个人设置"_s,
        u"📜 协议中心"_s,
        u"📚 新手教程"_s,
        u"📞 联系我们"_s,
    };
    return texts;
}

// Sends a key where a real key goes: to the focused widget (which passes on what it leaves to
// its parents), or to the window when nothing has the focus.
void pressKey(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target ? target : window, key, modifiers);
}

void typeText(const QString& text)
{
    QWidget* target = QApplication::focusWidget();
    QVERIFY2(target, "nothing has the focus to type into");
    QTest::keyClicks(target, text);
}

QString focusedText()
{
    auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    return button ? button->text() : QString();
}

// Presses Tab until `reached` holds for the focused widget; false when a whole round of the
// screen's controls went by without it.
template <class Reached> bool tabUntil(QWidget* window, Reached reached, int limit = 16)
{
    for (int i = 0; i < limit; ++i) {
        pressKey(window, Qt::Key_Tab);
        if (QWidget* focus = QApplication::focusWidget(); focus && reached(focus))
            return true;
    }
    return false;
}

bool tabToText(QWidget* window, const QString& text)
{
    return tabUntil(window, [&](QWidget*) { return focusedText() == text; });
}

bool slideEnded(NavigationStack* stack) { return stack->top() && stack->top()->pos() == QPoint(); }

} // namespace

class KeyboardOnlyTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { initScreenWalkTest(); }
    void init() { signOutForTest(); }
    void cleanup() { signOutForTest(); }

    void signInAndOpenEveryScreen();
    void arrowsMoveOnTheGrid_data();
    void arrowsMoveOnTheGrid();
    void chooserToEveryGame_data();
    void chooserToEveryGame();

private:
    void throughTheChooser(MainWindow* window, int game, const QString& mode, const QString& level,
        const QString& side);
};

// Picks game card `game` by Tab and Space, then the mode, level and side buttons by Tab and
// Return (an empty level: the mode asks for none), and leaves the game page on top.
void KeyboardOnlyTest::throughTheChooser(
    MainWindow* window, int game, const QString& mode, const QString& level, const QString& side)
{
    NavigationStack* stack = window->navigationStack();
    auto* chooser = qobject_cast<ChessTrainingPage*>(stack->top());
    QVERIFY(chooser);
    QCOMPARE(chooser->step(), 0);
    // The three cards come one after the other in Tab order, top to bottom.
    QVERIFY(tabUntil(
        window, [](QWidget* focus) { return ChessTrainingPage::identifier(focus) == u"0"_s; }));
    for (int card = 1; card <= game; ++card) {
        pressKey(window, Qt::Key_Tab);
        QCOMPARE(ChessTrainingPage::identifier(QApplication::focusWidget()), QString::number(card));
    }
    pressKey(window, Qt::Key_Space);
    QCOMPARE(chooser->step(), 1);
    QCOMPARE(chooser->game(), game);
    QVERIFY2(tabToText(window, mode), qPrintable(mode));
    pressKey(window, Qt::Key_Return);
    if (!level.isEmpty()) {
        QCOMPARE(chooser->step(), 2);
        QVERIFY2(tabToText(window, level), qPrintable(level));
        pressKey(window, Qt::Key_Return);
    }
    QCOMPARE(chooser->step(), 3);
    QVERIFY2(tabToText(window, side), qPrintable(side));
    pressKey(window, Qt::Key_Return);
    QTRY_VERIFY(stack->top() != chooser);
    QTRY_VERIFY(slideEnded(stack));
}

// From the login screen to every screen of the menu and back, on the real backend.
void KeyboardOnlyTest::signInAndOpenEveryScreen()
{
    if (!StandIn::available())
        QSKIP("the backend stand-in is not built (KL_SERVER_BIN)");
    StandIn server;
    QCOMPARE(server.addMember(u"mimi"_s, u"pass-mimi"_s, u"咪咪"_s), QString());
    QCOMPARE(server.start(), QString());
    Api::setBaseForTesting(server.base());

    AppDelegate delegate;
    QVERIFY(delegate.didFinishLaunching());
    MainWindow* window = delegate.window();
    QVERIFY(QTest::qWaitForWindowActive(window));
    NavigationStack* stack = window->navigationStack();
    auto* login = qobject_cast<LoginViewController*>(stack->top());
    QVERIFY(login);

    // The name, Tab, the password, Return.
    QVERIFY(tabUntil(window, [&](QWidget* focus) { return focus == login->accountField(); }));
    typeText(u"mimi"_s);
    pressKey(window, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), login->passwordField());
    typeText(u"pass-mimi"_s);
    pressKey(window, Qt::Key_Return);
    // Password hashing makes the first answer take a moment, more so under sanitizers.
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<HomeViewController*>(stack->top()), 60000);
    auto* home = qobject_cast<HomeViewController*>(stack->top());
    QTRY_COMPARE_WITH_TIMEOUT(home->nick()->text(), u"咪咪"_s, 20000);
    QTRY_VERIFY(slideEnded(stack));

    // Tab reaches the header's "退出" and then the thirty entries in reading order.
    QVERIFY(tabToText(window, u"退出"_s));
    const QList<KlButton*> grid = home->gridButtons();
    QCOMPARE(grid.size(), entryTexts().size());
    for (int i = 0; i < grid.size(); ++i) {
        pressKey(window, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), grid[i]);
        QCOMPARE(grid[i]->text(), entryTexts()[i]);
        // The entry shows on screen as focus reaches it.
        const QRect seen = home->scroll()->viewport()->rect();
        const QRect at(grid[i]->mapTo(home->scroll()->viewport(), QPoint()), grid[i]->size());
        QVERIFY2(seen.contains(at), qPrintable(entryTexts()[i]));

        // Return opens the entry, Escape comes back to it.
        pressKey(window, Qt::Key_Return);
        QTRY_VERIFY2(stack->top() != home, qPrintable(entryTexts()[i]));
        QCOMPARE(stack->screens().size(), 2);
        QTRY_VERIFY(slideEnded(stack));
        if (i == 0) {
            throughTheChooser(window, 1, u"人机对战"_s, u"简单"_s, u"先手（执黑/红）"_s);
            if (QTest::currentTestFailed())
                return;
            auto* go = qobject_cast<GoGamePage*>(stack->top());
            QVERIFY(go);
            QVERIFY(go->vsComputer());
            QVERIFY(go->playerFirst());
            // The board is reached by Tab and takes a stone by Return.
            QVERIFY(tabUntil(window, [&](QWidget* focus) { return focus == go->board(); }));
            pressKey(window, Qt::Key_Return);
            QCOMPARE(go->game().history().size(), std::size_t(1));
            pressKey(window, Qt::Key_Escape); // back to the chooser, on its last step
            QTRY_VERIFY(qobject_cast<ChessTrainingPage*>(stack->top()));
            QCOMPARE(qobject_cast<ChessTrainingPage*>(stack->top())->step(), 3);
            QTRY_VERIFY(slideEnded(stack));
        }
        pressKey(window, Qt::Key_Escape);
        QTRY_COMPARE(stack->top(), home);
        QCOMPARE(stack->screens().size(), 1);
        QTRY_VERIFY(slideEnded(stack));
        QCOMPARE(QApplication::focusWidget(), grid[i]);
    }
    // And round again to the first control.
    pressKey(window, Qt::Key_Tab);
    QCOMPARE(focusedText(), u"退出"_s);
}

void KeyboardOnlyTest::arrowsMoveOnTheGrid_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("to");
    QTest::newRow("right along a row") << 0 << int(Qt::Key_Right) << 1;
    QTest::newRow("right at a row's end runs on") << 2 << int(Qt::Key_Right) << 3;
    QTest::newRow("left at a row's start runs back") << 3 << int(Qt::Key_Left) << 2;
    QTest::newRow("down a column") << 1 << int(Qt::Key_Down) << 4;
    QTest::newRow("up a column") << 16 << int(Qt::Key_Up) << 13;
    QTest::newRow("left at the first stays") << 0 << int(Qt::Key_Left) << 0;
    QTest::newRow("up in the first row stays") << 2 << int(Qt::Key_Up) << 2;
    QTest::newRow("down in the last row stays") << 28 << int(Qt::Key_Down) << 28;
    QTest::newRow("right at the last stays") << 29 << int(Qt::Key_Right) << 29;
    QTest::newRow("down into the last row") << 25 << int(Qt::Key_Down) << 28;
}

void KeyboardOnlyTest::arrowsMoveOnTheGrid()
{
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, to);
    SignedInHome app;
    QVERIFY(app.start());
    MainWindow* window = app.delegate.window();
    const QList<KlButton*> grid = app.home->gridButtons();
    // Tab into the grid and walk to the start with Right, which runs on through the rows.
    QVERIFY(tabUntil(window, [&](QWidget* focus) { return focus == grid[0]; }));
    for (int i = 0; i < from; ++i)
        pressKey(window, Qt::Key_Right);
    QCOMPARE(QApplication::focusWidget(), grid[from]);
    pressKey(window, Qt::Key(key));
    QCOMPARE(QApplication::focusWidget(), grid[to]);
    const QRect seen = app.home->scroll()->viewport()->rect();
    const QRect at(grid[to]->mapTo(app.home->scroll()->viewport(), QPoint()), grid[to]->size());
    QVERIFY(seen.contains(at));
    // Return opens the entry the arrows reached.
    pressKey(window, Qt::Key_Return);
    NavigationStack* stack = window->navigationStack();
    QTRY_VERIFY(stack->top() != app.home);
    QCOMPARE(stack->screens().size(), 2);
}

void KeyboardOnlyTest::chooserToEveryGame_data()
{
    QTest::addColumn<int>("game");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("side");
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("vsComputer");
    QTest::addColumn<bool>("playerFirst");
    QTest::addColumn<int>("difficulty");
    QTest::newRow("gomoku, computer, hard, second")
        << 0 << u"人机对战"_s << u"困难"_s << u"后手（执白/黑）"_s << u"GomokuGamePage"_s << true
        << false << 3;
    QTest::newRow("go, two players, first")
        << 1 << u"本地双人"_s << QString() << u"先手（执黑/红）"_s << u"GoGamePage"_s << false
        << true << 1;
    QTest::newRow("xiangqi, computer, top level, first")
        << 2 << u"人机对战"_s << u"超凡"_s << u"先手（执黑/红）"_s << u"XiangqiGamePage"_s << true
        << true << 4;
}

void KeyboardOnlyTest::chooserToEveryGame()
{
    QFETCH(int, game);
    QFETCH(QString, mode);
    QFETCH(QString, level);
    QFETCH(QString, side);
    QFETCH(QString, page);
    QFETCH(bool, vsComputer);
    QFETCH(bool, playerFirst);
    QFETCH(int, difficulty);
    SignedInHome app;
    QVERIFY(app.start());
    MainWindow* window = app.delegate.window();
    NavigationStack* stack = window->navigationStack();
    QVERIFY(tabUntil(window, [&](QWidget* focus) { return focus == app.home->gridButtons()[0]; }));
    pressKey(window, Qt::Key_Return);
    QTRY_VERIFY(qobject_cast<ChessTrainingPage*>(stack->top()));
    QTRY_VERIFY(slideEnded(stack));
    throughTheChooser(window, game, mode, level, side);
    if (QTest::currentTestFailed())
        return;
    Screen* opened = stack->top();
    QCOMPARE(QString::fromLatin1(opened->metaObject()->className()), page);
    auto* played = qobject_cast<ComputerGamePage*>(opened);
    QVERIFY(played);
    QCOMPARE(played->vsComputer(), vsComputer);
    QCOMPARE(played->playerFirst(), playerFirst);
    QCOMPARE(played->difficulty(), difficulty);
}

QTEST_MAIN(KeyboardOnlyTest)
#include "tst_keyboardonly.moc"
