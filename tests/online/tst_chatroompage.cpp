// The chat room against the real backend stand-in (a second member posting over HTTP) and,
// where every request must be seen or an answer shaped, against the recording loopback server.
#include <online/chatroompage.h>
#include <online/graphemes.h>

#include <api/api.h>
#include <api/authstore.h>
#include <ui/alert.h>
#include <ui/fonts.h>
#include <ui/glasscard.h>
#include <ui/klbutton.h>
#include <ui/navigationstack.h>
#include <ui/repeatingtask.h>
#include <ui/softbutton.h>
#include <ui/theme.h>

#include "remotemember.h"
#include "screenshots.h"
#include "standin.h"
#include "testserver.h"
#include "twomembers.h"

#include <QApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Speaks as a member over plain HTTP, past the page. `toBool()` gives false for an answer without
// "ok", so a refused or unanswered post fails the caller's QVERIFY.
bool say(RemoteMember& member, const QString& text)
{
    return member.call("POST", u"/api/chat"_s, { { "text"_L1, text } }).value("ok"_L1).toBool();
}

// The loopback server answers every request with `reply`, and the app talks to it.
bool serveChat(TestServer& server, const CannedReply& reply)
{
    // The app's base changes only after the server listens. On false it keeps the address it had,
    // so callers wrap this in QVERIFY to end the case there.
    if (!server.listen())
        return false;
    server.setReply(reply);
    Api::setBaseForTesting(server.base());
    return true;
}

// Matches the start of the target because the page adds a query ("/api/chat?limit=80"). It counts
// requests the server has recorded, which says nothing about whether the page has handled the
// answers.
int chatLoads(const TestServer& server)
{
    int count = 0;
    for (const RecordedRequest& request : server.requests())
        count += request.method == "GET" && request.target.startsWith("/api/chat") ? 1 : 0;
    return count;
}

// The bodies in order of arrival. A body that is not a JSON object still adds an empty object, so
// the list's size stays the number of posts.
QList<QJsonObject> chatPosts(const TestServer& server)
{
    QList<QJsonObject> bodies;
    for (const RecordedRequest& request : server.requests())
        if (request.method == "POST" && request.target == "/api/chat")
            bodies.append(QJsonDocument::fromJson(request.body).object());
    return bodies;
}

// An answer in the backend's shape whose lines differ by id alone. The ids go out as JSON numbers;
// the cases with text ids write their JSON by hand.
QByteArray chatList(const QList<int>& ids)
{
    QJsonArray messages;
    // The minute is the id modulo 60, padded to two digits: id 7 gives "20:07" and id 65 gives
    // "20:05".
    for (int id : ids)
        messages.append(QJsonObject { { "id"_L1, id }, { "acc"_L1, u"ahua"_s },
            { "nick"_L1, u"阿花"_s }, { "time"_L1, u"20:%1"_s.arg(id % 60, 2, 10, QChar(u'0')) },
            { "text"_L1, u"第 %1 句 🐱"_s.arg(id) } });
    return QJsonDocument(QJsonObject { { "ok"_L1, true }, { "messages"_L1, messages } })
        .toJson(QJsonDocument::Compact);
}

// Both ends are included: range(3, 32) holds 30 ids. With `from` above `to` the list is empty.
QList<int> range(int from, int to)
{
    QList<int> ids;
    for (int i = from; i <= to; ++i)
        ids.append(i);
    return ids;
}

// A few lines from two members, with emoji, a title and a long one that wraps.
QByteArray sampleChat()
{
    // Several cases rely on these rows: the subtitle counts five lines with ids 1 to 5, and
    // emojiPanel compares the height of the third, long line with that of the second. Adding or
    // moving a line means changing those checks too.
    return R"({"ok":true,"messages":[
        {"id":1,"time":"20:01","acc":"ahua","nick":"阿花","title":"小富喵","text":"大家晚上好呀 😺"},
        {"id":2,"time":"20:02","acc":"mimi","nick":"咪咪","text":"有人来一局五子棋吗？♟"},
        {"id":3,"time":"20:03","acc":"xiaoming","nick":"","text":"签到别忘了，小鱼干可以换猫币～ 🐟🐟🐟 这一句比较长，会自动换到下一行继续显示。"},
        {"id":4,"time":"20:04","acc":"ahua","nick":"阿花","text":"👍🏽 👨‍👩‍👧‍👦 🇨🇳 ❤️ 🔥"},
        {"id":5,"time":"","acc":"mimi","nick":"咪咪","title":"会员","text":"晚安 🌙✨"}]})";
}

QColor textColor(const QLabel* label) { return label->palette().color(QPalette::WindowText); }

// A failed QVERIFY in a helper returns from the helper alone. A null button is recorded as a
// failure, but the calling test carries on with its next line.
void click(QAbstractButton* button)
{
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Gives nullptr when the panel has no such emoji; click() then turns that into a failure instead
// of a crash.
KlButton* emojiButton(const ChatRoomPage& page, const QString& emoji)
{
    for (KlButton* button : page.emojiButtons())
        if (button->text() == emoji)
            return button;
    return nullptr;
}

// The refresh interval the tests give the page.
constexpr int kTickMs = 20;

// Returns after `count` ticks of a timer started now with the page's interval: a page timer
// started earlier has ticked at least as often by then.
void waitTicks(int count)
{
    // QTRY_VERIFY runs the event loop while it waits, so the page's timer and the network get
    // their turn during these ticks. `clock` is declared before the task it is handed to and so
    // outlives it.
    QObject clock;
    RepeatingTask ticks(&clock);
    int ticked = 0;
    ticks.start(kTickMs, [&] { ++ticked; });
    QTRY_VERIFY(ticked >= count);
}

// The page as a window of its own, the size of a phone.
struct CounterCase {
    // Serves as the data row's tag in counter() and as the failure text in
    // counterAgreesWithTheBackend(), hence a plain C string.
    const char* name;
    QString text;
    int count; // characters as a member sees them
    bool refused; // the backend would refuse it: the counter shows the error colour
};

// One table for two tests: counter() checks what the page shows, counterAgreesWithTheBackend()
// checks that the backend judges the same texts the same way. A new row has to hold for both.
const QList<CounterCase>& counterCases()
{
    // With its letter this makes 8 code points in one visible character, the longest the table
    // expects to be accepted. One more mark makes 9 and is refused though the count stays 1, which
    // is why `refused` cannot be derived from `count`. The 7-point family passes and the 10-point
    // kiss does not.
    static const QString marks7 = u"\u0301\u0302\u0303\u0304\u0306\u0307\u0308"_s;
    static const QList<CounterCase> cases {
        { "ascii", u"hello"_s, 5, false },
        { "chinese", u"星湾你好"_s, 4, false },
        { "emoji with skin tone", u"👍🏽"_s, 1, false },
        { "family joined by ZWJ, 7 code points", u"👨‍👩‍👧‍👦"_s, 1, false },
        { "two flags", u"🇨🇳🇯🇵"_s, 2, false },
        { "combining marks", u"e\u0301\u0302x"_s, 2, false },
        { "keycap", u"1\uFE0F\u20E3"_s, 1, false },
        { "heart with selector", u"❤️"_s, 1, false },
        { "e + 7 combining marks", u"e"_s + marks7, 1, false },
        { "e + 8 combining marks", u"e"_s + marks7 + u"\u030A"_s, 1, true },
        { "e + 8 marks amid text", u"喵 e"_s + marks7 + u"\u030A 喵"_s, 5, true },
        { "kiss with skin tones, 10 code points", u"👩🏽‍❤️‍💋‍👨🏻"_s, 1,
            true },
        { "200", QString(200, u'a'), 200, false },
        { "201", QString(199, u'a') + u"👍🏽🇨🇳"_s, 201, true },
        { "250", QString(250, u'喵'), 250, true },
    };
    return cases;
}

// The wait handles events, so the first load may be answered and the page's timer may tick before
// this returns. A case that must see no tick at all calls layoutIfNeeded() and switches automatic
// refresh off before calling this.
void showPage(ChatRoomPage& page)
{
    page.resize(390, 844);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
}

} // namespace

// Qt Test runs the slots in order, with init() before and cleanup() after each data row. The cases
// share process-wide state, namely the Api base and the cached account, so each one points the Api
// at its own server and leaves no request running.
class ChatRoomPageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void followsTheRoomOnTheStandIn();
    void countsNewLines_data();
    void countsNewLines();
    void autoOffSkipsLoadsButTheTimerRuns();
    void shippedPageRefreshesEveryFourSeconds();
    void stopsForGoodWhenLeavingTheScreen();
    void rowHeaders_data();
    void rowHeaders();
    void counter_data();
    void counter();
    void counterAgreesWithTheBackend();
    void sendsTrimmedAndCut_data();
    void sendsTrimmedAndCut();
    void spacesOnlySendNothing();
    void returnKeyWaitsLikeTheButton();
    void failedSendGivesTheTextBack_data();
    void failedSendGivesTheTextBack();
    void emojiPanel();
    void aLineByKeysAlone();
    void toolAlerts_data();
    void toolAlerts();
};

void ChatRoomPageTest::initTestCase()
{
    // Comes first, before anything asks for a standard path, so the tests write to Qt's test
    // locations and not to the user's own settings.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(u"xingwan-tests"_s);
    // Has to come before init(), which stores an account ahead of the first case.
    AuthStore::setCredentialStoreEnabledForTesting(false);
    installAppFonts();
}

// Runs before each data row, so a case that changes the account, as rowHeaders() does, leaves
// nothing behind for the next one. The name is the one the cases expect in the posted "acc".
void ChatRoomPageTest::init() { AuthStore::setAccount(Account { .acc = u"mimi"_s }); }

// The case's local page and server are already destroyed here. QTRY keeps the event loop running
// so that requests still open can finish or fail.
void ChatRoomPageTest::cleanup()
{
    // No answer of one case may land in the next.
    QTRY_COMPARE_WITH_TIMEOUT(Api::requestsInFlightForTesting(), 0, 20000);
}

void ChatRoomPageTest::followsTheRoomOnTheStandIn()
{
    // QSKIP leaves the test function, so without the backend binary the case is reported as
    // skipped and not as failed.
    if (!StandIn::available())
        QSKIP("the backend stand-in is not built (KL_SERVER_BIN)");
    // Held by pointer because the backend has to disappear in the middle of the case:
    // table.reset() further down ends it while the page lives on.
    auto table = std::make_unique<TwoMembers>();
    // start() returns the error as text; an empty string means it is running, and a failure prints
    // its reason.
    QCOMPARE(table->start(), QString());
    // Refers to a member of `table`, so it must not be used after table.reset().
    RemoteMember& ahua = *table->ahua;
    const QStringList flavours { u""_s, u" 😺"_s, u" 👍🏽"_s, u" 🇨🇳"_s,
        u" 👨‍👩‍👧‍👦"_s };
    for (int i = 1; i <= 30; ++i)
        QVERIFY(say(ahua, u"第 %1 句"_s.arg(i) + flavours[i % flavours.size()]));

    ChatRoomPage page;
    // A second between ticks: each count below stays on screen long enough to be read.
    page.setRefreshInterval(1000);
    showPage(page);
    // The first load announces every line, and the list shows its end.
    QTRY_COMPARE_WITH_TIMEOUT(page.subLabel()->text(), u"新增 30 条 · 共 30 条"_s, 20000);
    QCOMPARE(page.model()->rowCount(), 30);
    QCOMPARE(page.model()->rows().last().text, u"第 30 句"_s);
    QScrollBar* bar = page.table()->verticalScrollBar();
    // Without an overflowing list both value and maximum would be 0, and the check for the end of
    // the list would pass without proving anything.
    QVERIFY(bar->maximum() > 0);
    QTRY_COMPARE(bar->value(), bar->maximum());

    // Two lines from the other phone, picked up by the next tick. Automatic refresh is off
    // while they are posted, so no tick can fall between the two.
    click(page.autoButton());
    // Switching off stops new ticks, but a load may already be under way. It has to finish first,
    // or its answer could bring in one of the two lines alone and split the count of 2.
    QTRY_COMPARE_WITH_TIMEOUT(Api::requestsInFlightForTesting(), 0, 20000);
    QVERIFY(say(ahua, u"我来啦 🐾"_s));
    QVERIFY(say(ahua, u"下一局谁先？"_s));
    click(page.autoButton());
    // 30 lines plus 2. The text has to be caught within the one-second interval, as the next tick
    // replaces it with "新增 0 条".
    QTRY_COMPARE_WITH_TIMEOUT(page.subLabel()->text(), u"新增 2 条 · 共 32 条"_s, 15000);
    QCOMPARE(page.model()->rows().last().text, u"下一局谁先？"_s);
    // Nothing new: the tick after says so.
    QTRY_COMPARE_WITH_TIMEOUT(page.subLabel()->text(), u"新增 0 条 · 共 32 条"_s, 15000);

    // Own line, sent with the return key: its header is in the accent colour.
    click(page.autoButton());
    // Automatic refresh is off and idle again, so the load that reports the new line can only be
    // the one the page makes after a successful send.
    QTRY_COMPARE_WITH_TIMEOUT(Api::requestsInFlightForTesting(), 0, 20000);
    page.input()->insert(u"晚上好"_s); // typed as an input method would
    click(page.toolButton(u"表情"_s));
    click(emojiButton(page, u"😺"_s));
    QTest::keyClick(page.input(), Qt::Key_Return);
    // Checked without waiting: the return key itself disables the button, empties the field and
    // resets the counter, before the backend has answered.
    QVERIFY(!page.sendButton()->isEnabled());
    QCOMPARE(page.input()->text(), QString());
    QCOMPARE(page.countLabel()->text(), u"0/200"_s);
    QTRY_COMPARE_WITH_TIMEOUT(page.subLabel()->text(), u"新增 1 条 · 共 33 条"_s, 20000);
    QVERIFY(page.sendButton()->isEnabled());
    // Rows count from zero: 32 is the 33rd line, just sent by this account, and 31 is the other
    // member's last one. The two check both header colours.
    const QModelIndex mine = page.model()->index(32);
    QCOMPARE(mine.data(ChatListModel::TextRole).toString(), u"晚上好😺"_s);
    QVERIFY(mine.data(ChatListModel::HeaderRole).toString().endsWith(u" 咪咪："_s));
    QCOMPARE(mine.data(Qt::ForegroundRole).value<QColor>(), Theme::accentLight());
    const QModelIndex theirs = page.model()->index(31);
    QVERIFY(theirs.data(ChatListModel::HeaderRole).toString().endsWith(u" 阿花："_s));
    QCOMPARE(theirs.data(Qt::ForegroundRole).value<QColor>(), Theme::muted());
    QTRY_COMPARE(bar->value(), bar->maximum());
    // The panel has been open since the emoji was picked; it is closed for the screenshot.
    click(page.toolButton(u"表情"_s));
    QTRY_VERIFY(page.emojiRow()->isHidden());
    QVERIFY(saveScreenshot(&page, u"chat-room"_s));

    // The backend goes away: the send fails with the network's text and the words come back.
    table.reset();
    std::optional<QString> expected;
    // The network's error text depends on the platform, so it is fetched with a direct send first
    // and the page is then expected to show the same one. Should this send succeed, the "?" fails
    // the prefix check below.
    Api::sendChat(Api::detached(), u"x"_s,
        [&](Api::Result<void> result) { expected = result ? u"?"_s : result.error(); });
    QTRY_VERIFY_WITH_TIMEOUT(expected.has_value(), 20000);
    QVERIFY2(expected->startsWith(u"网络错误："_s), qPrintable(*expected));
    page.input()->insert(u"还在吗"_s);
    click(page.sendButton());
    QTRY_COMPARE_WITH_TIMEOUT(page.subLabel()->text(), u"发送失败："_s + *expected, 20000);
    QCOMPARE(page.input()->text(), u"还在吗"_s);
    // The counter follows the restored text: three characters.
    QCOMPARE(page.countLabel()->text(), u"3/200"_s);
    QVERIFY(page.sendButton()->isEnabled());
    // A failed send leaves the lines alone: still 30 + 2 + 1.
    QCOMPARE(page.model()->rowCount(), 33);
}

// Each row gives two answers served one after the other, how the second load is asked for, and the
// subtitle and row count expected after it.
void ChatRoomPageTest::countsNewLines_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<bool>("announce");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<int>("rows");
    // Ids 31 and 32 are new while 1 and 2 have dropped out, so 2 new lines stand beside an
    // unchanged total of 30. Comparing the totals would report none.
    QTest::newRow("two new, the oldest two gone")
        << chatList(range(1, 30)) << chatList(range(3, 32)) << false << u"新增 2 条 · 共 30 条"_s
        << 30;
    QTest::newRow("no change") << chatList(range(1, 30)) << chatList(range(1, 30)) << false
                               << u"新增 0 条 · 共 30 条"_s << 30;
    // With announce set, known ids count as well: the same 30 lines give 30 new ones.
    QTest::newRow("刷新 announces all") << chatList(range(1, 30)) << chatList(range(1, 30)) << true
                                        << u"新增 30 条 · 共 30 条"_s << 30;
    // The number 1 equals the text "1" and the text "2" equals the number 2, so "3" is the one new
    // line.
    QTest::newRow("ids compared as texts")
        << QByteArray(R"({"messages":[{"id":1},{"id":"2"}]})")
        << QByteArray(R"({"messages":[{"id":"1"},{"id":2},{"id":"3"}]})") << false
        << u"新增 1 条 · 共 3 条"_s << 3;
    // A missing or empty id cannot be recognised again, so both lines count as new on the second
    // load too.
    QTest::newRow("lines without id always count")
        << QByteArray(R"({"messages":[{"text":"a"},{"id":""}]})")
        << QByteArray(R"({"messages":[{"text":"a"},{"id":""}]})") << false
        << u"新增 2 条 · 共 2 条"_s << 2;
    // When an answer has both arrays, "messages" wins: its id 1 is known, giving 0 new of 1, and
    // the two entries of "list" are ignored.
    QTest::newRow("messages before list")
        << chatList({ 1 }) << QByteArray(R"({"messages":[{"id":1}],"list":[{"id":8},{"id":9}]})")
        << false << u"新增 0 条 · 共 1 条"_s << 1;
    QTest::newRow("list when no messages")
        << chatList({ 1 }) << QByteArray(R"({"list":[{"id":1},{"id":9}]})") << false
        << u"新增 1 条 · 共 2 条"_s << 2;
    // An answer without "ok" is not a failure. It counts as an empty list and clears the two lines
    // shown.
    QTest::newRow("empty answer") << chatList({ 1, 2 }) << QByteArray("{}") << false
                                  << u"新增 0 条 · 共 0 条"_s << 0;
    // An explicit "ok":false is a failure even with HTTP status 200. Its "msg" goes into the
    // subtitle and the two old rows stay.
    QTest::newRow("failure keeps the lines")
        << chatList({ 1, 2 }) << QByteArray(R"({"ok":false,"msg":"服务器忙"})") << false
        << u"加载失败：服务器忙"_s << 2;
}

void ChatRoomPageTest::countsNewLines()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(bool, announce);
    QFETCH(QString, subtitle);
    QFETCH(int, rows);
    TestServer server;
    QVERIFY(serveChat(server, { 200, first }));
    ChatRoomPage page;
    page.resize(390, 844);
    // Loads the view and starts the first load without showing a window; this case needs no
    // clicks.
    page.layoutIfNeeded();
    page.tapToggleAuto(); // only the loads asked for here
    QTRY_COMPARE(chatLoads(server), 1);
    // Fixes the whole target, since chatLoads() looks only at its beginning.
    QCOMPARE(server.requests().first().target, "/api/chat?limit=80");
    // A recorded request is not yet a handled answer. The page must know the first ids before the
    // second load, or there would be nothing to compare the second answer with.
    QTRY_COMPARE(Api::requestsInFlightForTesting(), 0);

    server.setReply({ 200, second });
    page.load(announce);
    // The first answer may already give the same subtitle: wait for the second to be handled.
    QTRY_COMPARE(chatLoads(server), 2);
    QTRY_COMPARE(Api::requestsInFlightForTesting(), 0);
    QCOMPARE(page.subLabel()->text(), subtitle);
    QCOMPARE(page.model()->rowCount(), rows);
    // The page's raw messages and the model's rows have to stay the same length, after a failure
    // too.
    QCOMPARE(page.messages().size(), rows);
}

// Tells two things apart: the timer, which runs as long as the page is active, and the switch,
// which decides whether a tick loads.
void ChatRoomPageTest::autoOffSkipsLoadsButTheTimerRuns()
{
    TestServer server;
    QVERIFY(serveChat(server, { 200, sampleChat() }));
    ChatRoomPage page;
    page.setRefreshInterval(kTickMs);
    page.resize(390, 844);
    page.layoutIfNeeded(); // loads the view and starts the timer, with no event handled yet
    page.tapToggleAuto(); // so this comes before the first tick
    showPage(page);
    QTRY_COMPARE(page.subLabel()->text(), u"新增 5 条 · 共 5 条"_s);
    // Showing the page took time and handled events, at a 20 ms interval. Still one load, so the
    // ticks in between were skipped.
    QCOMPARE(chatLoads(server), 1);
    QCOMPARE(page.autoButton()->text(), u"自动刷新：关"_s);
    QVERIFY(!page.autoRefresh());

    // The timer keeps running; its ticks load nothing.
    QVERIFY(page.refreshing());
    // Three ticks of a fresh timer mean that the page's earlier one has ticked at least as often,
    // so an unchanged count is not just a lack of time.
    waitTicks(3);
    QCOMPARE(chatLoads(server), 1);

    // "刷新" still loads, and announces.
    server.setReply({ 200, chatList({ 7, 8, 9 }) });
    click(page.refreshButton());
    QTRY_COMPARE(page.subLabel()->text(), u"新增 3 条 · 共 3 条"_s);
    QCOMPARE(chatLoads(server), 2);

    click(page.autoButton());
    QCOMPARE(page.autoButton()->text(), u"自动刷新：开"_s);
    // At least 3, not exactly: with the switch on again, ticks keep loading while the test waits.
    // They bring ids 7 to 9 again, hence 0 new of 3.
    QTRY_VERIFY(chatLoads(server) >= 3);
    QTRY_COMPARE(page.subLabel()->text(), u"新增 0 条 · 共 3 条"_s);
}

void ChatRoomPageTest::shippedPageRefreshesEveryFourSeconds()
{
    TestServer server;
    QVERIFY(serveChat(server, { 200, sampleChat() }));
    ChatRoomPage page;
    // Constructing the page does not start the timer; loading its view does.
    QVERIFY(!page.refreshing());
    page.layoutIfNeeded();
    QVERIFY(page.refreshing());
    // Reads the interval instead of waiting it out. No setRefreshInterval() here, so this is the
    // page's own default.
    QCOMPARE(page.refreshIntervalMs(), 4000);
}

void ChatRoomPageTest::stopsForGoodWhenLeavingTheScreen()
{
    TestServer server;
    QVERIFY(serveChat(server, { 200, sampleChat() }));
    NavigationStack stack;
    stack.resize(390, 844);
    // A screen beneath the page, so that the back button later has something to return to.
    stack.push(new Screen, false);
    // The stack destroys the page once it is popped. The QPointer turns null then, which is how
    // the end of the case sees the destruction.
    QPointer<ChatRoomPage> page = new ChatRoomPage;
    page->setRefreshInterval(kTickMs);
    stack.push(page, false);
    stack.show();
    QVERIFY(QTest::qWaitForWindowExposed(&stack));
    // The first load, then the timer's own.
    QTRY_VERIFY(chatLoads(server) >= 3);

    // Covered by another screen: the timer stops and stays stopped when the page shows again.
    stack.push(new Screen, false);
    QVERIFY(!page->refreshing());
    // A load sent before the page was covered may still arrive at the server. The count is taken
    // after it has finished, or it would look like a tick of the stopped timer.
    QTRY_COMPARE(Api::requestsInFlightForTesting(), 0);
    const int seen = chatLoads(server);
    waitTicks(3);
    // Both checks are needed: a request that has just left is in flight but perhaps not yet
    // recorded, and one already answered is recorded but no longer in flight.
    QCOMPARE(Api::requestsInFlightForTesting(), 0);
    QCOMPARE(chatLoads(server), seen);
    stack.pop(false);
    QCOMPARE(stack.top(), page.data());
    QVERIFY(!page->refreshing());

    // Its own back button pops it, and the page is destroyed.
    click(page->backButton());
    QTRY_VERIFY(stack.top() != page.data());
    // Waits, because the destruction may come later than the change of the top screen.
    QTRY_VERIFY(page.isNull());
    QCOMPARE(chatLoads(server), seen);
}

// The header is the time, a space, the name, the title in 「」 and the colon "："; parts that are
// empty or missing vanish together with their space or brackets.
void ChatRoomPageTest::rowHeaders_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("me");
    QTest::addColumn<QString>("header");
    QTest::addColumn<bool>("own");
    QTest::newRow("time, nick, title")
        << QByteArray(R"({"time":"20:15","nick":"咪咪","acc":"mimi","title":"小富喵"})")
        << u"mimi"_s << u"20:15 咪咪「小富喵」："_s << true;
    QTest::newRow("empty nick shows acc")
        << QByteArray(R"({"time":"20:15","nick":"","acc":"mimi"})") << u"ahua"_s
        << u"20:15 mimi："_s << false;
    QTest::newRow("missing nick shows acc")
        << QByteArray(R"({"time":"8:01","acc":"ahua"})") << u"ahua"_s << u"8:01 ahua："_s << true;
    QTest::newRow("empty time starts with the name")
        << QByteArray(R"({"time":"","nick":"阿花","acc":"ahua","title":""})") << u"mimi"_s
        << u"阿花："_s << false;
    // A number in the JSON is used as text, both for showing and for comparing: acc 42 belongs to
    // the account "42".
    QTest::newRow("numbers as texts")
        << QByteArray(R"({"time":1700,"acc":42})") << u"42"_s << u"1700 42："_s << true;
    // Neither side has an account here. Two empty names must not count as equal, or a line without
    // "acc" would look like one's own.
    QTest::newRow("no account owns nothing")
        << QByteArray(R"({"nick":"无名"})") << QString() << u"无名："_s << false;
    QTest::newRow("acc compared exactly")
        << QByteArray(R"({"acc":"Mimi"})") << u"mimi"_s << u"Mimi："_s << false;
}

void ChatRoomPageTest::rowHeaders()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, me);
    QFETCH(QString, header);
    // Set before the page is created and loads. An empty name stands for nobody signed in, not for
    // an account with an empty name.
    QFETCH(bool, own);
    // Through the page: the cached account decides what is one's own.
    AuthStore::setAccount(me.isEmpty() ? std::nullopt : std::optional(Account { .acc = me }));
    TestServer server;
    QJsonObject line = QJsonDocument::fromJson(message).object();
    // Added here, so the rows above state only what shapes the header.
    line.insert("text"_L1, u"你好 😺"_s);
    QVERIFY(serveChat(server,
        { 200, QJsonDocument(QJsonObject { { "messages"_L1, QJsonArray { line } } }).toJson() }));
    ChatRoomPage page;
    page.resize(390, 844);
    page.layoutIfNeeded();
    QTRY_COMPARE(page.model()->rowCount(), 1);
    const QModelIndex row = page.model()->index(0);
    QCOMPARE(row.data(ChatListModel::HeaderRole).toString(), header);
    QCOMPARE(row.data(ChatListModel::TextRole).toString(), u"你好 😺"_s);
    // The display text is header and text joined, so it has to change along with either of them.
    QCOMPARE(row.data(Qt::DisplayRole).toString(), header + u"你好 😺"_s);
    QCOMPARE(
        row.data(Qt::ForegroundRole).value<QColor>(), own ? Theme::accentLight() : Theme::muted());
}

void ChatRoomPageTest::counter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("refused");
    for (const CounterCase& row : counterCases())
        QTest::newRow(row.name) << row.text << row.count << row.refused;
}

void ChatRoomPageTest::counter()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(bool, refused);
    ChatRoomPage page;
    page.resize(390, 844);
    page.layoutIfNeeded();
    QCOMPARE(page.countLabel()->text(), u"0/200"_s);
    page.input()->setText(text);
    QCOMPARE(page.countLabel()->text(), QString::number(count) + u"/200"_s);
    QCOMPARE(textColor(page.countLabel()), refused ? Theme::error() : Theme::faint());
    // The same number straight from the function, so a wrong count can be told from a wrong label.
    QCOMPARE(graphemeCount(text), count);
    // Typing goes on past 200.
    QCOMPARE(page.input()->text(), text);
    page.input()->clear();
    QCOMPARE(page.countLabel()->text(), u"0/200"_s);
    // Clearing has to take the error colour back as well, after the rows that were refused.
    QCOMPARE(textColor(page.countLabel()), Theme::faint());
}

// The counter's colour and the backend's answer agree: what the counter marks is refused,
// what it leaves alone is accepted.
void ChatRoomPageTest::counterAgreesWithTheBackend()
{
    if (!StandIn::available())
        QSKIP("the backend stand-in is not built (KL_SERVER_BIN)");
    StandIn server;
    QCOMPARE(server.addMember(u"mimi"_s, u"pass-mimi"_s), QString());
    QCOMPARE(server.start(), QString());
    // Posts directly and not through the page, which trims a text and cuts it to 200 characters:
    // the backend has to judge exactly what the counter was shown.
    RemoteMember mimi(server.base());
    QVERIFY(mimi.login(u"mimi"_s, u"pass-mimi"_s));
    ChatRoomPage page;
    page.resize(390, 844);
    page.layoutIfNeeded();
    for (const CounterCase& row : counterCases()) {
        page.input()->setText(row.text);
        const bool red = textColor(page.countLabel()) == Theme::error();
        const QJsonObject answer = mimi.call("POST", u"/api/chat"_s, { { u"text"_s, row.text } });
        // Status 0 means no HTTP answer came. It would read as "ok" false below and pass for a
        // refused row without the backend having judged anything.
        QVERIFY2(mimi.lastStatus() != 0, row.name);
        // Accepted exactly when the counter is not red; the message adds the backend's own reason
        // to the row's name.
        QVERIFY2(answer.value("ok"_L1).toBool() != red,
            qPrintable(
                QString::fromLatin1(row.name) + u": "_s + answer.value("msg"_L1).toString()));
    }
}

void ChatRoomPageTest::sendsTrimmedAndCut_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sent");
    const QString family = u"👨‍👩‍👧‍👦"_s;
    QTest::newRow("trimmed") << u"  你好 😺 \t"_s << u"你好 😺"_s;
    QTest::newRow("250 letters") << QString(250, u'a') << QString(200, u'a');
    // The family is the 200th character and is kept whole although it is 7 code points long; "bc"
    // would be the 201st and 202nd and is dropped.
    QTest::newRow("cut after a family, never inside")
        << QString(199, u'a') + family + u"bc"_s << QString(199, u'a') + family;
    // A flag is two code points, so a cut by code points or UTF-16 units would keep fewer flags or
    // split one.
    QTest::newRow("201 flags") << u"🇨🇳"_s.repeated(201) << u"🇨🇳"_s.repeated(200);
    // 150 + 60 = 210 characters, so ten of the letters go.
    QTest::newRow("skin tones then letters") << u"👍🏽"_s.repeated(150) + QString(60, u'x')
                                             << u"👍🏽"_s.repeated(150) + QString(50, u'x');
    QTest::newRow("combining marks kept with their letter")
        << u"e\u0301"_s.repeated(201) << u"e\u0301"_s.repeated(200);
    // Shows the order: trim, then cut. Cutting the 204 characters first would keep the two leading
    // spaces and only 198 of the 猫.
    QTest::newRow("exactly 200 after trimming")
        << u"  "_s + QString(200, u'猫') + u"  "_s << QString(200, u'猫');
}

void ChatRoomPageTest::sendsTrimmedAndCut()
{
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    TestServer server;
    QVERIFY(server.listen());
    // Answers by method, because a successful send is followed by a reload: the post gets its
    // "ok", the reload gets a list.
    server.setHandler([](const RecordedRequest& request) -> CannedReply {
        if (request.method == "POST")
            return { 200, R"({"ok":true,"id":9})", "application/json", 300 };
        return { 200, sampleChat() };
    });
    Api::setBaseForTesting(server.base());
    ChatRoomPage page;
    showPage(page);
    page.tapToggleAuto(); // only the loads this case causes
    QTRY_COMPARE(chatLoads(server), 1);

    page.input()->setText(typed);
    click(page.sendButton());
    // The field empties at once, and stays usable while the answer is pending.
    QCOMPARE(page.input()->text(), QString());
    QCOMPARE(page.countLabel()->text(), u"0/200"_s);
    QVERIFY(!page.sendButton()->isEnabled());
    // The answer enables the button again and reloads without announcing.
    QTRY_VERIFY_WITH_TIMEOUT(page.sendButton()->isEnabled(), 10000);
    // The first load and the one after the send. The reload brings the same five ids, so it
    // reports 0 new; had it announced, it would say 5.
    QTRY_COMPARE(chatLoads(server), 2);
    QTRY_COMPARE(page.subLabel()->text(), u"新增 0 条 · 共 5 条"_s);
    const QList<QJsonObject> posts = chatPosts(server);
    QCOMPARE(posts.size(), 1);
    QCOMPARE(posts[0].value("text"_L1).toString(), sent);
    // The body names the sender too, taken from the account set in init().
    QCOMPARE(posts[0].value("acc"_L1).toString(), u"mimi"_s);
}

void ChatRoomPageTest::spacesOnlySendNothing()
{
    TestServer server;
    QVERIFY(serveChat(server, { 200, sampleChat() }));
    ChatRoomPage page;
    showPage(page);
    // The first load has to be over, or the check for no request in flight below would see it.
    QTRY_COMPARE(Api::requestsInFlightForTesting(), 0);
    QTest::keyClicks(page.input(), u"   "_s);
    // The counter takes the text as typed, so three spaces count 3 although nothing remains of
    // them after trimming.
    QCOMPARE(page.countLabel()->text(), u"3/200"_s);
    click(page.sendButton());
    QTest::keyClick(page.input(), Qt::Key_Return);
    // Nothing was sent, so the field keeps its spaces and the button stays enabled, after the
    // click as well as after the return key.
    QCOMPARE(page.input()->text(), u"   "_s);
    QVERIFY(page.sendButton()->isEnabled());
    // Catches a post that has left but has not reached the server yet; the check on chatPosts()
    // catches one that has.
    QCOMPARE(Api::requestsInFlightForTesting(), 0);
    QVERIFY(chatPosts(server).isEmpty());
}

// While a line is on its way "发送" is disabled, and the return key does what the disabled
// button does: nothing, so a second line never overtakes the first.
void ChatRoomPageTest::returnKeyWaitsLikeTheButton()
{
    TestServer server;
    QVERIFY(server.listen());
    server.setHandler([](const RecordedRequest& request) -> CannedReply {
        if (request.method == "POST")
            return { 200, R"({"ok":true,"id":9})" };
        return { 200, sampleChat() };
    });
    Api::setBaseForTesting(server.base());
    ChatRoomPage page;
    showPage(page);
    page.tapToggleAuto();
    QTRY_COMPARE(chatLoads(server), 1);
    QTRY_COMPARE(Api::requestsInFlightForTesting(), 0);

    // From here the server keeps its answers back, so the first line stays on its way as long as
    // the test needs. The first load was finished before this, leaving the post as the one request
    // in flight.
    server.setHolding(true);
    page.input()->insert(u"第一句"_s); // the test keyboard types ASCII only
    QTest::keyClick(page.input(), Qt::Key_Return);
    QCOMPARE(Api::requestsInFlightForTesting(), 1);
    QVERIFY(!page.sendButton()->isEnabled());
    page.input()->insert(u"第二句"_s);
    QTest::keyClick(page.input(), Qt::Key_Return);
    QCOMPARE(Api::requestsInFlightForTesting(), 1); // nothing more went out
    // The key did not merely fail to send: the second line is still in the field, ready for later.
    QCOMPARE(page.input()->text(), u"第二句"_s);

    // The post must have reached the server before its answer can be released.
    QTRY_COMPARE(chatPosts(server).size(), 1);
    server.release();
    QTRY_VERIFY_WITH_TIMEOUT(page.sendButton()->isEnabled(), 10000);
    QTest::keyClick(page.input(), Qt::Key_Return); // now it sends
    QTRY_COMPARE_WITH_TIMEOUT(chatPosts(server).size(), 2, 10000);
    // The order of arrival is the point: the first line before the second, each sent once.
    QCOMPARE(chatPosts(server)[0].value("text"_L1).toString(), u"第一句"_s);
    QCOMPARE(chatPosts(server)[1].value("text"_L1).toString(), u"第二句"_s);
    QCOMPARE(page.input()->text(), QString());
}

// What is typed while the send is pending, and what the field has to hold after it fails.
void ChatRoomPageTest::failedSendGivesTheTextBack_data()
{
    QTest::addColumn<QString>("typedMeanwhile");
    QTest::addColumn<QString>("field");
    QTest::newRow("field still empty: the words come back") << QString() << u"第一句 😺"_s;
    QTest::newRow("new words are kept") << u"第二句"_s << u"第二句"_s;
}

void ChatRoomPageTest::failedSendGivesTheTextBack()
{
    QFETCH(QString, typedMeanwhile);
    QFETCH(QString, field);
    TestServer server;
    QVERIFY(server.listen());
    server.setHandler([](const RecordedRequest& request) -> CannedReply {
        // The backend's refusal, with the reason in "msg"; the page shows it after "发送失败：".
        if (request.method == "POST")
            return { 400, R"({"ok":false,"msg":"内容不能超过 200 个字"})", "application/json",
                400 };
        return { 200, sampleChat() };
    });
    Api::setBaseForTesting(server.base());
    ChatRoomPage page;
    showPage(page);
    page.tapToggleAuto();
    QTRY_COMPARE(page.subLabel()->text(), u"新增 5 条 · 共 5 条"_s);

    page.input()->setText(u"第一句 😺"_s);
    click(page.sendButton());
    QCOMPARE(page.input()->text(), QString());
    // Typed between the send and its failure. The returned words must not overwrite it or be mixed
    // into it.
    if (!typedMeanwhile.isEmpty())
        page.input()->insert(typedMeanwhile);
    QTRY_COMPARE_WITH_TIMEOUT(page.subLabel()->text(), u"发送失败：内容不能超过 200 个字"_s, 10000);
    QCOMPARE(page.input()->text(), field);
    // 5 for the returned "第一句 😺", where the space counts, and 3 for "第二句".
    QCOMPARE(page.countLabel()->text(), QString::number(graphemeCount(field)) + u"/200"_s);
    QVERIFY(page.sendButton()->isEnabled());
    // Still the first load alone. A reload would also replace the failure text in the subtitle
    // before it could be read.
    QCOMPARE(chatLoads(server), 1); // no reload after a failure
}

void ChatRoomPageTest::emojiPanel()
{
    TestServer server;
    QVERIFY(serveChat(server, { 200, sampleChat() }));
    ChatRoomPage page;
    showPage(page);
    QTRY_COMPARE(page.model()->rowCount(), 5);
    // A long line wraps onto more lines instead of being cut.
    const auto rowHeight
        = [&](int row) { return page.table()->visualRect(page.model()->index(row)).height(); };
    // Row 2 is the long line and row 1 a short one; the 10 pixels rule out a mere difference in
    // font height.
    QVERIFY(rowHeight(2) > rowHeight(1) + 10);
    QVERIFY(page.emojiRow()->isHidden());
    // The header's frames, with safe-area insets of 47 on top and 34 below, as on a phone.
    page.setSafeAreaInsets({ 0, 47, 0, 34 });
    // Waits because the new insets take effect with a later layout; once this frame is right, the
    // frames below can be compared directly.
    QTRY_COMPARE(page.backButton()->geometry(), QRect(16, 47 + 8, 78, 32));
    QCOMPARE(page.autoButton()->geometry(), QRect(390 - 112, 47 + 10, 96, 32));
    // At a phone's width "刷新" narrows so that it never covers the title.
    QCOMPARE(page.refreshButton()->geometry(), QRect(390 - 112 - 6 - 44, 47 + 10, 44, 32));
    // QRect::right() is the last pixel inside the frame, so "less than" means that the two do not
    // overlap.
    QVERIFY(page.titleLabel()->geometry().right() < page.refreshButton()->geometry().left());
    QVERIFY(page.subLabel()->geometry().right() < page.refreshButton()->geometry().left());
    // Wide enough, the title centres over the width and "刷新" keeps its place.
    page.resize(800, 844);
    QTRY_COMPARE(page.refreshButton()->geometry(), QRect(800 - 216, 47 + 10, 64, 32));
    // 600 wide with 100 left over on each side of 800.
    QCOMPARE(page.titleLabel()->geometry(), QRect(100, 47 + 6, 600, 28));
    page.resize(390, 844);
    QTRY_COMPARE(page.refreshButton()->geometry(), QRect(390 - 112 - 6 - 44, 47 + 10, 44, 32));
    QCOMPARE(page.table()->geometry().top(), 47 + 60);
    QCOMPARE(page.toolsRow()->geometry(), QRect(16, 844 - 34 - 56, 358, 44));
    // The bar ends at 746 (844 - 34 - 108 + 44) and the tools start at 754, a gap of 8.
    QCOMPARE(page.inputBar()->geometry(), QRect(16, 844 - 34 - 108, 358, 44));
    // Ends 12 pixels inside the bar's right edge (374 - 362) and sits in its middle: 5 + 34 + 5 =
    // 44.
    QCOMPARE(page.sendButton()->geometry(), QRect(16 + 358 - 74, 844 - 34 - 108 + 5, 62, 34));
    page.setSafeAreaInsets({});
    QTRY_COMPARE(page.backButton()->geometry(), QRect(16, 8, 78, 32));
    const QRect barClosed = page.inputBar()->geometry();
    QCOMPARE(barClosed, QRect(16, 844 - 108, 390 - 32, 44));
    // bottom() is one less than the lower edge, hence the + 1; 8 is the gap between list and bar.
    QCOMPARE(page.table()->geometry().bottom() + 1 + 8, barClosed.top());

    click(page.toolButton(u"表情"_s));
    QVERIFY(page.emojiOpen());
    // The bar moves from 736 to 682 and ends at 726. The panel fills 734 to 782, leaving 8 below
    // the bar and 6 above the tools at 788.
    QTRY_COMPARE(page.inputBar()->geometry(), barClosed.translated(0, -54));
    QVERIFY(page.emojiRow()->isVisible());
    QCOMPARE(page.emojiRow()->geometry(), QRect(16, 844 - 110, 358, 48));
    // The newest line stays above the bar, which sits over the panel.
    QCOMPARE(page.table()->geometry().bottom() + 1 + 8, page.inputBar()->geometry().top());
    QVERIFY(page.inputBar()->geometry().bottom() < page.emojiRow()->geometry().top());
    // Sixteen emojis, wider than the row: they scroll sideways.
    QCOMPARE(page.emojiButtons().size(), 16);
    // 16 buttons of 44 make 704 pixels in a row 358 wide.
    QCOMPARE(page.emojiStack()->size(), QSize(44 * 16, 48));
    QVERIFY(page.emojiRow()->horizontalScrollBar()->maximum() > 0);

    page.input()->insert(u"喵"_s);
    for (int i = 0; i < 3; ++i)
        click(emojiButton(page, u"😺"_s));
    // Each tap adds one emoji at the cursor and leaves the panel open, so several can be picked in
    // a row.
    QCOMPARE(page.input()->text(), u"喵😺😺😺"_s);
    QCOMPARE(page.countLabel()->text(), u"4/200"_s);
    // The last emoji, scrolled to, lands at the end as well.
    KlButton* fire = emojiButton(page, u"🔥"_s);
    // The click goes to the button's centre, which lies outside the visible part of the row until
    // it has been scrolled.
    page.emojiRow()->ensureWidgetVisible(fire);
    QTRY_VERIFY(page.emojiRow()->horizontalScrollBar()->value() > 0);
    click(fire);
    QCOMPARE(page.input()->text(), u"喵😺😺😺🔥"_s);
    QCOMPARE(page.countLabel()->text(), u"5/200"_s);
    QVERIFY(saveScreenshot(&page, u"chat-emoji-panel"_s));

    click(page.toolButton(u"表情"_s));
    QVERIFY(!page.emojiOpen());
    // The bar has to return to exactly the frame it had before the panel opened.
    QTRY_COMPARE(page.inputBar()->geometry(), barClosed);
    QVERIFY(page.emojiRow()->isHidden());
}

// Typed, given two emojis from the panel and sent without the pointer; the other member reads it
// from the backend.
void ChatRoomPageTest::aLineByKeysAlone()
{
    if (!StandIn::available())
        QSKIP("the backend stand-in is not built (KL_SERVER_BIN)");
    TwoMembers table;
    QCOMPARE(table.start(), QString());

    ChatRoomPage page;
    showPage(page);
    // Exposed is not enough here: the keys go to the focus widget, and there is none until the
    // window is active.
    QVERIFY(QTest::qWaitForWindowActive(&page));
    // Sends the key to whatever has the focus, as a keyboard would, so a focus that went astray
    // shows up as a wrong result. A failed QVERIFY2 leaves the lambda only, not the test.
    const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY2(focus, "nothing has the focus");
        QTest::keyClick(focus, key, modifiers);
    };
    page.input()->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(page.input(), u"hi "_s);

    // Ctrl+E opens the panel with its first emoji focused; the arrows walk along it and stop
    // at its ends.
    press(Qt::Key_E, Qt::ControlModifier);
    QVERIFY(page.emojiOpen());
    QTRY_VERIFY(page.emojiRow()->isVisible());
    const QList<KlButton*> emojis = page.emojiButtons();
    QCOMPARE(QApplication::focusWidget(), emojis[0]);
    // Already at the first emoji: Left neither wraps round to the last one nor leaves the panel.
    press(Qt::Key_Left);
    QCOMPARE(QApplication::focusWidget(), emojis[0]);
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    QCOMPARE(QApplication::focusWidget(), emojis[2]);
    QCOMPARE(emojis[2]->text(), u"😹"_s);
    // Return on an emoji inserts it and does not send the line. The focus stays in the panel, so
    // the arrows go on from there.
    press(Qt::Key_Return);
    QCOMPARE(page.input()->text(), u"hi 😹"_s);
    // The last one, scrolled into view, taken by Space.
    for (int i = 0; i < 20; ++i)
        press(Qt::Key_Right);
    // From index 2 there are 13 steps to the last of the sixteen; the 20 presses also show that
    // Right stops there.
    QCOMPARE(QApplication::focusWidget(), emojis.last());
    QCOMPARE(emojis.last()->text(), u"🔥"_s);
    QTRY_VERIFY(page.emojiRow()->horizontalScrollBar()->value() > 0);
    press(Qt::Key_Space);
    QCOMPARE(page.input()->text(), u"hi 😹🔥"_s);
    // "h", "i", the space and two emojis.
    QCOMPARE(page.countLabel()->text(), u"5/200"_s);

    // Ctrl+E closes it and gives the input the focus back; Return sends.
    press(Qt::Key_E, Qt::ControlModifier);
    QVERIFY(!page.emojiOpen());
    QTRY_VERIFY(page.emojiRow()->isHidden());
    QCOMPARE(QApplication::focusWidget(), page.input());
    press(Qt::Key_Return);
    QCOMPARE(page.input()->text(), QString());
    // The button is enabled again once the send has been answered; the line itself appears with a
    // later load, hence the second wait below.
    QTRY_VERIFY_WITH_TIMEOUT(page.sendButton()->isEnabled(), 20000);
    // Gives an empty text for an empty model, as the wait may ask before any line has been loaded.
    const auto lastLine = [&] {
        const auto rows = page.model()->rows();
        return rows.isEmpty() ? QString() : rows.last().text;
    };
    QTRY_COMPARE_WITH_TIMEOUT(lastLine(), u"hi 😹🔥"_s, 20000);

    // Read as the other member straight from the backend, so the check does not rest on what the
    // page shows of its own line.
    const QJsonArray lines = table.ahua->call("GET", u"/api/chat"_s).value("messages"_L1).toArray();
    QVERIFY(!lines.isEmpty());
    const QJsonObject last = lines.last().toObject();
    QCOMPARE(last.value("acc"_L1).toString(), u"mimi"_s);
    QCOMPARE(last.value("text"_L1).toString(), u"hi 😹🔥"_s);
}

void ChatRoomPageTest::toolAlerts_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("message");
    QTest::newRow("图片") << u"图片"_s
                          << u"图片发送正在接入（需要先在后端开放上传），先用表情吧。"_s;
    QTest::newRow("画板") << u"画板"_s << u"画板下一版接入。"_s;
}

void ChatRoomPageTest::toolAlerts()
{
    QFETCH(QString, tool);
    QFETCH(QString, message);
    TestServer server;
    QVERIFY(serveChat(server, { 200, sampleChat() }));
    ChatRoomPage page;
    showPage(page);
    click(page.toolButton(tool));
    // The alert belongs to the page's window, not to the page. A QPointer, because closing may
    // destroy it while the test still looks at it.
    QPointer<Alert> alert = page.window()->findChild<Alert*>();
    QVERIFY(alert);
    QTRY_VERIFY(alert->isVisible());
    QCOMPARE(alert->title(), tool);
    QCOMPARE(alert->message(), message);
    QVERIFY(alert->button(u"好"_s));
    if (tool == u"图片"_s)
        QVERIFY(saveScreenshot(&page, u"chat-alert-picture"_s));
    click(alert->button(u"好"_s));
    // Either outcome will do: hidden, or already destroyed. The null check has to come first.
    QTRY_VERIFY(alert.isNull() || !alert->isVisible());
    // These tools share the row with "表情" but must not open its panel.
    QVERIFY(!page.emojiOpen());
}

// Creates the QApplication and runs the slots. The .moc include after it is needed because the
// Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(ChatRoomPageTest)
#include "tst_chatroompage.moc"
