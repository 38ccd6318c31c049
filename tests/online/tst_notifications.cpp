// Desktop notifications from the online room and the chat room, seen by a real notification
// service (dunst) on the tests' session bus while the real backend stand-in drives the events:
// only while the window is in the background and the switch is on, one per source, replaced;
// the unseen chat lines in the title; a click bringing the window back; no service, no harm.
#include <online/chatroompage.h>
#include <online/gomokuroompage.h>

#include <api/api.h>
#include <api/authstore.h>
#include <games/gui/gomokuboard.h>
#include <ui/desktopnotifier.h>
#include <ui/fonts.h>
#include <ui/mainwindow.h>
#include <ui/navigationstack.h>

#include "notificationserver.h"
#include "remotemember.h"
#include "standin.h"
#include "twomembers.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

bool say(RemoteMember& member, const QString& text)
{
    return member.call("POST", u"/api/chat"_s, { { "text"_L1, text } }).value("ok"_L1).toBool();
}

bool move(RemoteMember& player, const QString& id, int x, int y)
{
    return player
        .call("POST", u"/api/rooms/move"_s, { { "id"_L1, id }, { "x"_L1, x }, { "y"_L1, y } })
        .value("ok"_L1)
        .toBool();
}

void tapPoint(GomokuRoomPage& page, int index)
{
    GomokuBoard* board = page.board();
    QTest::mouseClick(board, Qt::LeftButton, {}, board->centreOf(index).toPoint());
}

// Another program's window takes the front.
void sendToBack(QWidget& window, QWidget& other)
{
    other.show();
    other.activateWindow();
    QTRY_VERIFY(other.isActiveWindow());
    QVERIFY(!window.isActiveWindow());
}

QStringList bodies(const NotificationServer& server)
{
    QStringList texts;
    for (const NotificationServer::Notice& notice : server.notices())
        texts.append(notice.body);
    return texts;
}

} // namespace

class NotificationsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void roomTellsTheTurnAndTheEnd();
    void chatCountsUnseenLines();
    void missingServiceIsHarmless();

private:
    TwoMembers m_members;
    std::unique_ptr<NotificationServer> m_desktop;
};

void NotificationsTest::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(u"xingwan-tests"_s);
    QCoreApplication::setApplicationName(u"tst_notifications"_s);
    AuthStore::setCredentialStoreEnabledForTesting(false);
    installAppFonts();
    if (!StandIn::available())
        QSKIP("the backend stand-in is not built (KL_SERVER_BIN)");
    if (!NotificationServer::available())
        QSKIP("dunst or Xvfb is not installed (scripts/setup installs them)");

    QCOMPARE(m_members.start(), QString());

    m_desktop = std::make_unique<NotificationServer>();
    QCOMPARE(m_desktop->start(), QString());
}

void NotificationsTest::init() { DesktopNotifier::setEnabled(true); }

void NotificationsTest::roomTellsTheTurnAndTheEnd()
{
    QSignalSpy answered(&DesktopNotifier::instance(), &DesktopNotifier::answered);
    const QString id
        = m_members.ahua->call("POST", u"/api/rooms"_s).value("room"_L1)["id"_L1].toString();
    QVERIFY(!id.isEmpty());
    MainWindow window;
    auto* page = new GomokuRoomPage;
    page->setPollInterval(50);
    window.navigationStack()->setScreens({ page }, false);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::keyClicks(page->codeField(), id);
    QTest::keyClick(page->codeField(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(page->status()->text(), u"等待对手落子…"_s, 20000);

    // In the background, the opponent's move reaches the desktop.
    QWidget other;
    sendToBack(window, other);
    QVERIFY(move(*m_members.ahua, id, 7, 7));
    QTRY_COMPARE_WITH_TIMEOUT(m_desktop->notices().size(), 1, 20000);
    const NotificationServer::Notice turn = m_desktop->notices().first();
    QCOMPARE(turn.app, u"星湾"_s);
    QCOMPARE(turn.summary, u"🌐 联机对战 · 五子棋房间"_s);
    QCOMPARE(turn.body, u"轮到你落子"_s);
    // The next turn replaces it instead of piling up.
    tapPoint(*page, 0);
    QTRY_COMPARE_WITH_TIMEOUT(page->status()->text(), u"等待对手落子…"_s, 20000);
    QVERIFY(move(*m_members.ahua, id, 8, 7));
    QTRY_COMPARE_WITH_TIMEOUT(m_desktop->notices().size(), 2, 20000);
    QCOMPARE(m_desktop->notices().last().id, turn.id);
    QCOMPARE(m_desktop->notices().last().body, u"轮到你落子"_s);

    // A click brings the window back to the front.
    QTRY_COMPARE(answered.size(), 2);
    QVERIFY(m_desktop->clickTop());
    QTRY_VERIFY_WITH_TIMEOUT(window.isActiveWindow(), 10000);

    // In front: the board says it, the desktop stays quiet.
    tapPoint(*page, 1);
    QTRY_COMPARE_WITH_TIMEOUT(page->status()->text(), u"等待对手落子…"_s, 20000);
    QVERIFY(move(*m_members.ahua, id, 9, 7));
    QTRY_COMPARE_WITH_TIMEOUT(page->status()->text(), u"轮到你落子"_s, 20000);

    // Switched off: quiet in the background too.
    DesktopNotifier::setEnabled(false);
    sendToBack(window, other);
    tapPoint(*page, 2);
    QTRY_COMPARE_WITH_TIMEOUT(page->status()->text(), u"等待对手落子…"_s, 20000);
    QVERIFY(move(*m_members.ahua, id, 10, 7));
    QTRY_COMPARE_WITH_TIMEOUT(page->status()->text(), u"轮到你落子"_s, 20000);

    // Switched on again: the end of the game. Everything sent went out in order, so its
    // answer coming third shows nothing else was sent in between.
    DesktopNotifier::setEnabled(true);
    QCOMPARE(m_members.ahua->call("POST", u"/api/rooms/resign"_s, { { "id"_L1, id } })
                 .value("ok"_L1)
                 .toBool(),
        true);
    QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 3, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(m_desktop->notices().size(), 3, 20000);
    QCOMPARE(bodies(*m_desktop),
        QStringList({ u"轮到你落子"_s, u"轮到你落子"_s, u"对手认输，你赢了！"_s }));
    QCOMPARE(page->status()->text(), u"对手认输，你赢了！"_s);
}

void NotificationsTest::chatCountsUnseenLines()
{
    const qsizetype before = m_desktop->notices().size();
    MainWindow window;
    auto* page = new ChatRoomPage;
    page->setRefreshInterval(50);
    window.navigationStack()->setScreens({ page }, false);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY_WITH_TIMEOUT(page->subLabel()->text().contains(u" · 共 "_s), 20000);
    QCOMPARE(window.windowTitle(), u"星湾"_s);

    QWidget other;
    sendToBack(window, other);
    QVERIFY(say(*m_members.ahua, u"今晚有人下棋吗 😺"_s));
    QVERIFY(say(*m_members.ahua, u"五子棋就行"_s));
    QTRY_COMPARE_WITH_TIMEOUT(window.windowTitle(), u"星湾 (2)"_s, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(
        m_desktop->notices().last().summary, u"💬 聊天室有 2 条新消息"_s, 20000);
    QCOMPARE(m_desktop->notices().last().body, u"阿花：今晚有人下棋吗 😺"_s);

    // The member's own line from another device is no news; the count and the first line
    // carry on in the same notification.
    RemoteMember mimi(m_members.server.base());
    QVERIFY(mimi.login(u"mimi"_s, u"pass-mimi"_s));
    QVERIFY(say(mimi, u"我在手机上"_s));
    QVERIFY(say(*m_members.ahua, u"来吧"_s));
    QTRY_COMPARE_WITH_TIMEOUT(page->model()->rowCount(), 4, 20000);
    QCOMPARE(window.windowTitle(), u"星湾 (3)"_s);
    QTRY_COMPARE_WITH_TIMEOUT(
        m_desktop->notices().last().summary, u"💬 聊天室有 3 条新消息"_s, 20000);
    QCOMPARE(m_desktop->notices().last().body, u"阿花：今晚有人下棋吗 😺"_s);
    const QList<NotificationServer::Notice> shown = m_desktop->notices().mid(before);
    for (const NotificationServer::Notice& notice : shown)
        QCOMPARE(notice.id, shown.first().id);

    // Clicked: the window comes back and the count leaves the title.
    QVERIFY(m_desktop->clickTop());
    QTRY_VERIFY_WITH_TIMEOUT(window.isActiveWindow(), 10000);
    QCOMPARE(window.windowTitle(), u"星湾"_s);
    QCOMPARE(DesktopNotifier::instance().unseenChatLines(), 0);

    // In front, new lines only show in the room.
    QVERIFY(say(*m_members.ahua, u"开始了"_s));
    QTRY_COMPARE_WITH_TIMEOUT(page->model()->rowCount(), 5, 20000);
    QCOMPARE(window.windowTitle(), u"星湾"_s);

    // Switched off, the title still counts; coming back by hand clears it.
    DesktopNotifier::setEnabled(false);
    const qsizetype shownSoFar = m_desktop->notices().size();
    sendToBack(window, other);
    QVERIFY(say(*m_members.ahua, u"人呢？"_s));
    QTRY_COMPARE_WITH_TIMEOUT(window.windowTitle(), u"星湾 (1)"_s, 20000);
    window.activateWindow();
    QTRY_VERIFY(window.isActiveWindow());
    QCOMPARE(window.windowTitle(), u"星湾"_s);
    QCOMPARE(m_desktop->notices().size(), shownSoFar);
}

void NotificationsTest::missingServiceIsHarmless()
{
    m_desktop->stop();
    QSignalSpy answered(&DesktopNotifier::instance(), &DesktopNotifier::answered);
    MainWindow window;
    auto* page = new ChatRoomPage;
    page->setRefreshInterval(50);
    window.navigationStack()->setScreens({ page }, false);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY_WITH_TIMEOUT(page->subLabel()->text().contains(u" · 共 "_s), 20000);
    const int rows = page->model()->rowCount();

    QWidget other;
    sendToBack(window, other);
    QVERIFY(say(*m_members.ahua, u"有人吗"_s));
    QTRY_COMPARE_WITH_TIMEOUT(window.windowTitle(), u"星湾 (1)"_s, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 1, 20000);
    QCOMPARE(answered.first().first().toUInt(), 0u);
    // The room goes on as before; nothing but the two windows came up.
    QVERIFY(say(*m_members.ahua, u"还在刷新"_s));
    QTRY_COMPARE_WITH_TIMEOUT(page->model()->rowCount(), rows + 2, 20000);
    QCOMPARE(window.windowTitle(), u"星湾 (2)"_s);
    QCOMPARE(QApplication::topLevelWidgets().size(), 2);
}

QTEST_MAIN(NotificationsTest)
#include "tst_notifications.moc"
