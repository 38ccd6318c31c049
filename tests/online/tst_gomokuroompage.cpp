// The online room page against the real backend stand-in (a second member driven over HTTP)
// and, where every request must be seen, against the recording loopback server.
#include <online/gomokuroompage.h>

#include <api/api.h>
#include <api/authstore.h>
#include <games/gui/gomokuboard.h>
#include <ui/fonts.h>
#include <ui/navigationstack.h>
#include <ui/repeatingtask.h>

#include "remotemember.h"
#include "screenshots.h"
#include "standin.h"
#include "testserver.h"
#include "twomembers.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

// Drives GomokuRoomPage with keystrokes and taps and checks its status line, board cells, colour
// and polling. One test plays a whole game against a second member; the others point Api at a
// loopback server, mostly with a canned room as its reply. Answers arrive through the event loop,
// so the tests wait with the QTRY macros, often until no request is in flight, before comparing.
// The API base and the account are set through static calls, before the page that uses them is
// created.
Q_DECLARE_METATYPE(CannedReply)

using namespace Qt::StringLiterals;

namespace {

// Returns the whole answer so that the caller can check "ok". On the board, x is the column and y
// the row: (5, 7) shows up in cell 7 * 15 + 5 = 110.
QJsonObject move(RemoteMember& player, const QString& id, int x, int y)
{
    return player.call(
        "POST", u"/api/rooms/move"_s, { { "id"_L1, id }, { "x"_L1, x }, { "y"_L1, y } });
}

int stateRequests(const TestServer& server)
{
    int count = 0;
    // Matches by prefix because the target carries the room id as a query; creating a room or
    // asking for an unfinished one is not counted.
    for (const RecordedRequest& request : server.requests())
        count += request.target.startsWith("/api/rooms/state") ? 1 : 0;
    return count;
}

CannedReply roomReply(const QByteArray& room)
{
    // The text goes in unquoted, so it must be valid JSON by itself: "{}" gives
    // {"ok":true,"room":{}}.
    return { 200, R"({"ok":true,"room":)" + room + "}" };
}

void tapPoint(GomokuRoomPage& page, int index)
{
    GomokuBoard* board = page.board();
    // A real mouse click, so the board's own mapping from position to cell is exercised too, which
    // page.tapBoard() would bypass.
    QTest::mouseClick(board, Qt::LeftButton, {}, board->centreOf(index).toPoint());
}

} // namespace

// Qt Test runs the private slots in the order declared, with initTestCase() once before the rest;
// the _data slot feeds its rows to the test of the same name.
class GomokuRoomPageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void playsAGameAgainstAnotherMember();
    void joinNeedsANumber();
    void pollsOnlyWhileOnScreen();
    void shippedPageWaitsOneAndAHalfSeconds();
    void leniencyOfPollAnswers_data();
    void leniencyOfPollAnswers();
};

void GomokuRoomPageTest::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(u"xingwan-tests"_s);
    AuthStore::setCredentialStoreEnabledForTesting(false);
    installAppFonts();
}

void GomokuRoomPageTest::playsAGameAgainstAnotherMember()
{
    if (!StandIn::available())
        QSKIP("the backend stand-in is not built (KL_SERVER_BIN)");
    TwoMembers table;
    // Comparing with an empty string, not just testing for success, puts the returned text into
    // the failure message.
    QCOMPARE(table.start(), QString());
    RemoteMember& ahua = *table.ahua;
    // The other member creates the room and so hosts it with black, 1; the page joins later and
    // gets white, 2.
    const QString id = ahua.call("POST", u"/api/rooms"_s).value("room"_L1)["id"_L1].toString();
    QVERIFY(!id.isEmpty());

    GomokuRoomPage page;
    // A second between polls: the server's refusal stays on screen long enough to be read.
    page.setPollInterval(1000);
    page.resize(390, 844);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // Blanks are typed around the number on purpose: joining has to work in spite of them.
    QTest::keyClicks(page.codeField(), u"  "_s + id + u"\t"_s);
    QTest::keyClick(page.codeField(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(page.myColor(), 2, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(page.status()->text(), u"等待对手落子…"_s, 20000);

    // Black (the host) plays a row of five in row 7; white answers along row 0.
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(move(ahua, id, 5 + i, 7).value("ok"_L1).toBool(), true);
        // The move went in over HTTP, so the page learns of it only from the server. Black fills
        // cells 110 to 114, one per round.
        QTRY_COMPARE_WITH_TIMEOUT(page.board()->cells()[7 * 15 + 5 + i], qint64(1), 20000);
        // The fifth stone ends the game, so there is no turn for white to wait for.
        if (i == 4)
            break;
        QTRY_COMPARE(page.status()->text(), u"轮到你落子"_s);
        if (i == 0) {
            // The server judges the point: an occupied one comes back with its text.
            tapPoint(page, 7 * 15 + 5);
            QTRY_COMPARE_WITH_TIMEOUT(page.status()->text(), u"这里已经有棋子了"_s, 20000);
        }
        // White takes cells 0 to 3 only, one short of a row of five, so black's fifth stone
        // decides the game.
        tapPoint(page, i);
        QTRY_COMPARE_WITH_TIMEOUT(page.board()->cells()[i], qint64(2), 20000);
        QCOMPARE(page.status()->text(), u"等待对手落子…"_s);
        // Out of turn: refused on the phone, nothing reaches the board.
        tapPoint(page, 14);
        // Compared at once, without waiting: the refusal must come from the page itself, not from
        // an answer.
        QCOMPARE(page.status()->text(), u"还没轮到你"_s);
    }
    QTRY_COMPARE_WITH_TIMEOUT(page.status()->text(), u"你输了"_s, 20000);
    // Cell 14 was tapped out of turn in four rounds; it must still be empty in the final position.
    QCOMPARE(page.board()->cells()[14], qint64(0));
    QVERIFY(saveScreenshot(&page, u"online-room-lost"_s));

    // A finished room takes no taps.
    tapPoint(page, 100);
    // Cell 100 is row 6, column 10, which nobody played, so an occupied point cannot be the reason
    // the tap is ignored.
    QCOMPARE(page.status()->text(), u"你输了"_s);
}

void GomokuRoomPageTest::joinNeedsANumber()
{
    TestServer server;
    QVERIFY(server.listen());
    Api::setBaseForTesting(server.base());
    GomokuRoomPage page;
    page.resize(390, 844);
    page.layoutIfNeeded();
    QCOMPARE(page.status()->text(), u"创建房间，或输入房间号加入"_s);
    // The page asks once for an unfinished game to offer; nothing else is sent.
    QTRY_COMPARE(Api::requestsInFlightForTesting(), 0);
    page.codeField()->setText(u" \t  "_s);
    QTest::keyClick(page.codeField(), Qt::Key_Return);
    QCOMPARE(page.status()->text(), u"先输入房间号"_s);
    QCOMPARE(Api::requestsInFlightForTesting(), 0);
    // The single request is the one for an unfinished game, which proves that the blank number
    // sent no join.
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(server.requests().first().target, QByteArray("/api/rooms/mine"));
    // Before any room, the board and refresh do nothing.
    page.tapBoard(0);
    page.tapRefresh();
    QCOMPARE(Api::requestsInFlightForTesting(), 0);
}

void GomokuRoomPageTest::pollsOnlyWhileOnScreen()
{
    // The same name is the host in the canned room, which is what gives the page colour 1.
    AuthStore::setAccount(Account { .acc = u"mimi"_s });
    TestServer server;
    QVERIFY(server.listen());
    server.setReply(roomReply(
        R"({"id":"abcdefghijkl","host":"mimi","state":"open","turn":1,"winner":0,"board":[]})"));
    Api::setBaseForTesting(server.base());

    NavigationStack stack;
    stack.resize(390, 844);
    auto* page = new GomokuRoomPage;
    constexpr int tickMs = 20;
    page->setPollInterval(tickMs);
    stack.push(page, false);
    stack.show();
    QTRY_VERIFY(page->isVisible());
    page->tapCreate();
    QTRY_COMPARE(page->myColor(), 1);
    // Each tick of the timer reaches the server with the whole number.
    QTRY_VERIFY(stateRequests(server) >= 3);
    QCOMPARE(server.requests().last().target, "/api/rooms/state?id=abcdefghijkl");
    // The line shows the first eight characters of the number, while the request above carries all
    // twelve.
    QCOMPARE(page->status()->text(), u"等待对手加入… 房间号 abcdefgh"_s);

    // Covered by another screen: no further request.
    stack.push(new Screen, false);
    QVERIFY(!page->polling());
    // A poll sent just before the page was covered may still be under way; counting before it ends
    // would make it look like a new one.
    QTRY_COMPARE(Api::requestsInFlightForTesting(), 0);
    const int seen = stateRequests(server);
    // Three ticks of a timer with the page's interval: the page's own must not come.
    QObject clock;
    // Measures the wait in ticks of the same kind of timer instead of a fixed sleep, so a slow
    // machine stretches both alike.
    RepeatingTask ticks(&clock);
    int ticked = 0;
    ticks.start(tickMs, [&] { ++ticked; });
    QTRY_VERIFY(ticked >= 3);
    // Lets a stray poll finish, so that it would show in the count below.
    QTRY_COMPARE(Api::requestsInFlightForTesting(), 0);
    QCOMPARE(stateRequests(server), seen);
}

void GomokuRoomPageTest::shippedPageWaitsOneAndAHalfSeconds()
{
    AuthStore::setAccount(Account { .acc = u"mimi"_s });
    TestServer server;
    QVERIFY(server.listen());
    server.setReply(roomReply(R"({"id":"r1","host":"mimi","state":"open"})"));
    Api::setBaseForTesting(server.base());
    GomokuRoomPage page;
    page.layoutIfNeeded();
    QVERIFY(!page.polling());
    page.tapCreate();
    QTRY_VERIFY(page.polling());
    // setPollInterval() is not called in this test, so this is the page's default.
    QCOMPARE(page.pollIntervalMs(), 1500);
}

void GomokuRoomPageTest::leniencyOfPollAnswers_data()
{
    // CannedReply can be a column because it is declared as a metatype above.
    QTest::addColumn<CannedReply>("reply");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QList<int>>("stones"); // pairs of index, value; all else empty
    const QString before = u"轮到你落子"_s;
    // The starting stone in cell 7 is gone and cell 0 is black: the board is taken over even
    // though the state is not understood.
    QTest::newRow("unknown state keeps the line")
        << roomReply(R"({"id":"r1","host":"mimi","state":"paused","turn":1,"board":[1]})") << before
        << QList<int> { 0, 1 };
    // An empty room object clears the board but leaves the status line alone.
    QTest::newRow("missing keys") << roomReply("{}") << before << QList<int> {};
    QTest::newRow("board not a list")
        << roomReply(R"({"id":"r1","host":"mimi","state":"playing","turn":1,"board":"1,2"})")
        << before << QList<int> {};
    // The number in cell 0 counts, the text "1" in cell 5 reads as empty, and so do the cells past
    // the sixth entry.
    QTest::newRow("short board, text entry")
        << roomReply(R"({"id":"r1","state":"playing","turn":2,"board":[2,0,0,0,0,"1"]})")
        << u"等待对手落子…"_s << QList<int> { 0, 2 };
    QTest::newRow("draw") << roomReply(R"({"id":"r1","state":"done","winner":0})")
                          << u"对局结束（和棋）"_s << QList<int> {};
    // No host is named here, yet winner 1 must still read as our win, so the page has to go on
    // counting itself as colour 1.
    QTest::newRow("won") << roomReply(R"({"id":"r1","state":"done","winner":1})") << u"你赢了！"_s
                         << QList<int> {};
    // The server's text is shown, but the stone in cell 7 stays: a refusal does not touch the
    // board.
    QTest::newRow("server refusal keeps the room")
        << CannedReply { 404, R"({"ok":false,"msg":"房间不存在"})" } << u"房间不存在"_s
        << QList<int> { 7, 1 };
    // A list in place of the room is ignored altogether, unlike the empty object above, which
    // clears the board.
    QTest::newRow("not a room") << CannedReply { 200, R"({"ok":true,"room":[1,2]})" } << before
                                << QList<int> { 7, 1 };
}

void GomokuRoomPageTest::leniencyOfPollAnswers()
{
    QFETCH(CannedReply, reply);
    QFETCH(QString, status);
    QFETCH(QList<int>, stones);
    AuthStore::setAccount(Account { .acc = u"mimi"_s });
    TestServer server;
    QVERIFY(server.listen());
    // The stone in cell 7 lets each row tell a board that was kept from one that was replaced.
    server.setReply(roomReply(
        R"({"id":"r1","host":"mimi","state":"playing","turn":1,"board":[0,0,0,0,0,0,0,1]})"));
    Api::setBaseForTesting(server.base());
    GomokuRoomPage page;
    page.resize(390, 844);
    page.layoutIfNeeded();
    page.tapCreate();
    QTRY_COMPARE(page.status()->text(), u"轮到你落子"_s);
    // No answer with the starting room may be left under way when the reply is switched, or it
    // could overwrite the result.
    QTRY_COMPARE(Api::requestsInFlightForTesting(), 0);

    server.setReply(reply);
    const int seen = stateRequests(server);
    page.tapRefresh();
    QTRY_VERIFY(stateRequests(server) > seen);
    // A recorded request only shows that the server was asked; the page has the answer once
    // nothing is in flight.
    QTRY_COMPARE(Api::requestsInFlightForTesting(), 0);
    QCOMPARE(page.status()->text(), status);
    GomokuAI::Board expected {};
    // Starts from an all-empty board and sets the listed pairs: { 0, 2 } puts white in cell 0, and
    // an empty list leaves the board bare.
    for (qsizetype i = 0; i + 1 < stones.size(); i += 2)
        expected[stones[i]] = stones[i + 1];
    QVERIFY(page.board()->cells() == expected);
    // Polling goes on with the number of the room we are in.
    QVERIFY(page.polling());
    // Several rows carry no usable id, so the number must survive from the first answer.
    QCOMPARE(page.room()->id, u"r1"_s);
}

QTEST_MAIN(GomokuRoomPageTest)
#include "tst_gomokuroompage.moc"
