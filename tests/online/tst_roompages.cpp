// The room pages of every game against the real backend stand-in, with a second member driven
// over HTTP: whole games to their ends, resignation, a game that runs out of time, coming back
// to an unfinished game, and the backend's refusals. The late-answer rules against the
// recording loopback server, whose answers can be held back.
#include <online/gomokuroompage.h>
#include <online/goroompage.h>
#include <online/xiangqiroompage.h>

#include <api/api.h>
#include <api/authstore.h>
#include <games/gui/goboard.h>
#include <games/gui/gomokuboard.h>
#include <games/gui/xiangqiboardview.h>
#include <ui/alert.h>
#include <ui/fonts.h>

#include "remotemember.h"
#include "screenshots.h"
#include "standin.h"
#include "testserver.h"
#include "twomembers.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr int kWait = 20000;

// The stand-in with mimi (the page's member) and ahua (the other phone), both signed in.
struct Table : TwoMembers {
    QJsonObject ahuaSays(const QString& path, QJsonObject body)
    {
        return ahua->call("POST", path, body);
    }
};

// The page creates a room of its game on screen; ahua joins it. Returns the room's id.
QString openAndJoin(RoomPage& page, Table& table)
{
    page.setPollInterval(200);
    page.resize(390, 1100);
    page.show();
    if (!QTest::qWaitForWindowExposed(&page))
        return {};
    page.tapCreate();
    if (!QTest::qWaitFor([&] { return page.room().has_value(); }, kWait))
        return {};
    const QString id = page.room()->id;
    const auto joined = table.ahuaSays(
        u"/api/rooms/join"_s, { { "id"_L1, id }, { "game"_L1, Api::wire(page.game()) } });
    if (!joined.value("ok"_L1).toBool())
        return {};
    if (!QTest::qWaitFor([&] { return page.room()->state == Api::RoomState::Playing; }, kWait))
        return {};
    return id;
}

void click(QWidget* board, QPointF at)
{
    QTest::mouseClick(board, Qt::LeftButton, {}, at.toPoint());
}

// Where a Xiangqi point is drawn on a board seen from either side.
QPointF xiangqiPoint(XiangqiBoardView* board, int index)
{
    return XiangqiBoardView::pointAt(board->size(), board->flipped() ? 89 - index : index);
}

} // namespace

class RoomPagesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void goIsPlayedToTheCount();
    void xiangqiIsPlayedToMate();
    void xiangqiMovesAreAnnounced();
    void theBackendsRefusalsAreShown();
    void eitherSideMayResign();
    void aGameWithoutAMoveEndsOnTime();
    void anUnfinishedGameIsOfferedBack();
    void lateAnswersAreDropped_data();
    void lateAnswersAreDropped();
};

void RoomPagesTest::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(u"xingwan-tests"_s);
    AuthStore::setCredentialStoreEnabledForTesting(false);
    installAppFonts();
    if (!StandIn::available())
        QSKIP("the backend stand-in is not built (KL_SERVER_BIN)");
}

// Black (the page) plays two stones, White answers, both pass: the area count decides.
void RoomPagesTest::goIsPlayedToTheCount()
{
    Table table;
    QCOMPARE(table.start(), QString());
    GoRoomPage page;
    const QString id = openAndJoin(page, table);
    QVERIFY(!id.isEmpty());
    QCOMPARE(page.status()->text(), u"轮到你落子"_s);
    click(page.board(), page.board()->centreOf(3 * 19 + 3));
    QTRY_COMPARE_WITH_TIMEOUT(page.board()->cells()[3 * 19 + 3], Cell(1), kWait);
    QCOMPARE(page.board()->lastIndex(), 3 * 19 + 3);
    QCOMPARE(page.status()->text(), u"等待对手落子…"_s);
    QCOMPARE(page.board()->accessibleName(), u"你落子 第 4 行 第 4 列"_s);
    QVERIFY(
        table.ahuaSays(u"/api/rooms/move"_s, { { "id"_L1, id }, { "x"_L1, 15 }, { "y"_L1, 15 } })
            .value("ok"_L1)
            .toBool());
    QTRY_COMPARE_WITH_TIMEOUT(page.status()->text(), u"轮到你落子"_s, kWait);
    // The screen reader hears the opponent's stone arrive.
    QCOMPARE(page.board()->accessibleName(), u"对手落子 第 16 行 第 16 列"_s);
    page.tapPass();
    QTRY_COMPARE_WITH_TIMEOUT(page.status()->text(), u"等待对手落子…"_s, kWait);
    QVERIFY(table.ahuaSays(u"/api/rooms/move"_s, { { "id"_L1, id }, { "pass"_L1, true } })
                .value("ok"_L1)
                .toBool());
    // One stone each, and every empty point touches both colours: 1 to 1.
    QTRY_COMPARE_WITH_TIMEOUT(page.status()->text(), u"和棋 1:1"_s, kWait);
    QVERIFY(!page.resignButton()->isVisible());
    QVERIFY(saveScreenshot(&page, u"online-go-counted"_s));
}

// Red (the page) closes the last row: the end is told in the offline game's words.
void RoomPagesTest::xiangqiIsPlayedToMate()
{
    Table table;
    QCOMPARE(table.start(), QString());
    XiangqiRoomPage page;
    const QString id = openAndJoin(page, table);
    QVERIFY(!id.isEmpty());
    QVERIFY(!page.board()->flipped());
    // Black's general alone on its back row; Red's chariots on rows 1 and 2, its general below.
    QString cells(90, u'0');
    cells[4] = u'8';
    cells[9] = u'5';
    cells[26] = u'5';
    cells[84] = u'1';
    QCOMPARE(table.server.sql(u"UPDATE rooms SET board = '%1' WHERE id = '%2'"_s.arg(cells, id)),
        QString());
    page.tapRefresh();
    QTRY_COMPARE_WITH_TIMEOUT(page.board()->cells()[26], Cell(5), kWait);
    click(page.board(), xiangqiPoint(page.board(), 26));
    QCOMPARE(page.board()->selected(), 26);
    QVERIFY(!page.board()->marks().empty());
    click(page.board(), xiangqiPoint(page.board(), 8));
    QTRY_COMPARE_WITH_TIMEOUT(page.status()->text(), u"红方胜（将死/困毙）"_s, kWait);
    QCOMPARE(page.board()->cells()[8], Cell(5));
    QVERIFY(saveScreenshot(&page, u"online-xiangqi-mate"_s));
}

// Each side's move, as the board says it to a screen reader when its answer or poll arrives.
void RoomPagesTest::xiangqiMovesAreAnnounced()
{
    Table table;
    QCOMPARE(table.start(), QString());
    XiangqiRoomPage page;
    const QString id = openAndJoin(page, table);
    QVERIFY(!id.isEmpty());
    // Red's left cannon to the centre file.
    click(page.board(), xiangqiPoint(page.board(), 7 * 9 + 1));
    click(page.board(), xiangqiPoint(page.board(), 7 * 9 + 4));
    QTRY_COMPARE_WITH_TIMEOUT(page.status()->text(), u"等待对手落子…"_s, kWait);
    QCOMPARE(page.board()->accessibleName(), u"你走子：红方 炮 到 第 8 行 第 5 列"_s);
    // Black's left horse comes out, on the other phone.
    const auto answer = table.ahuaSays(
        u"/api/rooms/move"_s, { { "id"_L1, id }, { "from"_L1, 1 }, { "to"_L1, 2 * 9 + 2 } });
    QVERIFY2(answer.value("ok"_L1).toBool(), qPrintable(answer.value("msg"_L1).toString()));
    QTRY_COMPARE_WITH_TIMEOUT(page.status()->text(), u"轮到你落子"_s, kWait);
    QCOMPARE(page.board()->accessibleName(), u"对手走子：黑方 马 到 第 3 行 第 3 列"_s);
}

// The backend is the judge: Black (the page) may not retake a ko at once, and its words reach
// the status line. In Xiangqi the marks come from the rules value: a pinned horse has none
// where it would expose its general.
//    x 0 1 2 3
//  y0  . W B .
//  y1  W B W B      White's last stone, (2,1), has just taken Black's on (1,1).
//  y2  . W B .
void RoomPagesTest::theBackendsRefusalsAreShown()
{
    Table table;
    QCOMPARE(table.start(), QString());
    {
        GoRoomPage page;
        const QString id = openAndJoin(page, table);
        QVERIFY(!id.isEmpty());
        const int black[] = { 2, 1 * 19 + 1, 1 * 19 + 3, 2 * 19 + 2 };
        const int white[] = { 1, 1 * 19 + 0, 2 * 19 + 1, 1 * 19 + 2 };
        for (int i = 0; i < 4; ++i) {
            click(page.board(), page.board()->centreOf(black[i]));
            QTRY_COMPARE_WITH_TIMEOUT(page.board()->cells()[black[i]], Cell(1), kWait);
            const auto answer = table.ahuaSays(u"/api/rooms/move"_s,
                { { "id"_L1, id }, { "x"_L1, white[i] % 19 }, { "y"_L1, white[i] / 19 } });
            QVERIFY2(answer.value("ok"_L1).toBool(), qPrintable(answer.value("msg"_L1).toString()));
            QTRY_COMPARE_WITH_TIMEOUT(page.status()->text(), u"轮到你落子"_s, kWait);
        }
        QCOMPARE(page.board()->cells()[1 * 19 + 1], Cell(0));
        QTRY_COMPARE_WITH_TIMEOUT(page.captures()->text(), u"黑提 0 子 · 白提 1 子"_s, kWait);
        click(page.board(), page.board()->centreOf(1 * 19 + 1));
        QTRY_COMPARE_WITH_TIMEOUT(
            page.status()->text(), u"打劫：不能立即提回，请先在别处下一手"_s, kWait);
        QCOMPARE(page.board()->cells()[1 * 19 + 1], Cell(0));
    }
    XiangqiRoomPage page;
    const QString id = openAndJoin(page, table);
    QVERIFY(!id.isEmpty());
    QString cells(90, u'0');
    cells[3] = u'8';
    cells[22] = u'c';
    cells[76] = u'4';
    cells[85] = u'1';
    QCOMPARE(table.server.sql(u"UPDATE rooms SET board = '%1' WHERE id = '%2'"_s.arg(cells, id)),
        QString());
    page.tapRefresh();
    QTRY_COMPARE_WITH_TIMEOUT(page.board()->cells()[76], Cell(4), kWait);
    click(page.board(), xiangqiPoint(page.board(), 76));
    QCOMPARE(page.board()->selected(), 76);
    QVERIFY(page.board()->marks().empty());
}

void RoomPagesTest::eitherSideMayResign()
{
    {
        Table table;
        QCOMPARE(table.start(), QString());
        GomokuRoomPage page;
        QVERIFY(!openAndJoin(page, table).isEmpty());
        QVERIFY(page.resignButton()->isVisible());
        QTest::mouseClick(page.resignButton(), Qt::LeftButton);
        auto* alert = page.window()->findChild<Alert*>();
        QVERIFY(alert);
        QCOMPARE(alert->title(), u"确定认输吗？"_s);
        QVERIFY(saveScreenshot(&page, u"online-resign-alert"_s));
        QTest::mouseClick(alert->button(u"认输"_s), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(page.status()->text(), u"你已认输"_s, kWait);
    }
    Table table;
    QCOMPARE(table.start(), QString());
    GoRoomPage page;
    const QString id = openAndJoin(page, table);
    QVERIFY(table.ahuaSays(u"/api/rooms/resign"_s, { { "id"_L1, id } }).value("ok"_L1).toBool());
    QTRY_COMPARE_WITH_TIMEOUT(page.status()->text(), u"对手认输，你赢了！"_s, kWait);
}

// The server's clock is moved on, not waited for: the side to move (the page) loses.
void RoomPagesTest::aGameWithoutAMoveEndsOnTime()
{
    Table table;
    QCOMPARE(table.start(), QString());
    GomokuRoomPage page;
    const QString id = openAndJoin(page, table);
    QVERIFY(!id.isEmpty());
    QCOMPARE(
        table.server.sql(u"UPDATE rooms SET moved_at = moved_at - 600 WHERE id = '%1'"_s.arg(id)),
        QString());
    QTRY_COMPARE_WITH_TIMEOUT(page.status()->text(), u"你超时了，本局判负"_s, kWait);
    const auto seen = table.ahua->call("GET", u"/api/rooms/state?id="_s + id);
    QCOMPARE(seen.value("room"_L1)["reason"_L1].toString(), u"timeout"_s);
}

// The app closed mid-game: the page opened again offers the game at once.
void RoomPagesTest::anUnfinishedGameIsOfferedBack()
{
    Table table;
    QCOMPARE(table.start(), QString());
    QString id;
    {
        XiangqiRoomPage first;
        id = openAndJoin(first, table);
        QVERIFY(!id.isEmpty());
    }
    XiangqiRoomPage again;
    again.resize(390, 1100);
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    QTRY_VERIFY_WITH_TIMEOUT(again.comeBackButton()->isVisible(), kWait);
    QCOMPARE(again.comeBackText()->text(), u"你有一局未完成 · 房间 "_s + id.left(8));
    QVERIFY(saveScreenshot(&again, u"online-come-back"_s));
    QTest::mouseClick(again.comeBackButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(again.status()->text(), u"轮到你落子"_s, kWait);
    QCOMPARE(again.room()->id, id);
    QVERIFY(!again.comeBackButton()->isVisible());
    // A Gomoku page has nothing to offer: the game is Xiangqi.
    GomokuRoomPage gomoku;
    gomoku.show();
    // Its look for an unfinished game has been answered.
    QTRY_COMPARE_WITH_TIMEOUT(Api::requestsInFlightForTesting(), 0, kWait);
    QVERIFY(!gomoku.comeBackButton()->isVisible());
}

namespace {

QByteArray roomJson(const char* id, int moves, const char* state, int turn, int stone = -1,
    const char* reason = nullptr, int winner = 0)
{
    QJsonArray board;
    for (int i = 0; i < 225; ++i)
        board.append(i == stone ? 1 : 0);
    QJsonObject room { { "id"_L1, QString::fromLatin1(id) }, { "host"_L1, u"mimi"_s },
        { "guest"_L1, u"ahua"_s }, { "state"_L1, QString::fromLatin1(state) }, { "turn"_L1, turn },
        { "winner"_L1, winner }, { "moves"_L1, moves }, { "board"_L1, board } };
    if (reason)
        room.insert("reason"_L1, QString::fromLatin1(reason));
    return QJsonDocument(QJsonObject { { "ok"_L1, true }, { "room"_L1, room } })
        .toJson(QJsonDocument::Compact);
}

} // namespace

// Each row: what the held-back poll, the move and a join answer say, and what the page must
// show once every answer is in.
void RoomPagesTest::lateAnswersAreDropped_data()
{
    QTest::addColumn<QByteArray>("poll");
    QTest::addColumn<int>("pollDelay");
    QTest::addColumn<QByteArray>("moved");
    QTest::addColumn<int>("moveDelay");
    QTest::addColumn<bool>("joinB");
    QTest::addColumn<QString>("roomId");
    QTest::addColumn<int>("moves");
    QTest::addColumn<QString>("status");
    // A poll sent before my move, answered after it: my stone stays.
    QTest::newRow("older poll after a move")
        << roomJson("11111111", 0, "playing", 1) << 400 << roomJson("11111111", 1, "playing", 2, 0)
        << 0 << false << u"11111111"_s << 1 << u"等待对手落子…"_s;
    // The move's answer comes after a poll that already saw the opponent's reply.
    QTest::newRow("move answer after a newer poll")
        << roomJson("11111111", 2, "playing", 1, 0) << 0 << roomJson("11111111", 1, "playing", 2, 0)
        << 400 << false << u"11111111"_s << 2 << u"轮到你落子"_s;
    // A poll of room A answered after the member joined room B.
    QTest::newRow("another room after a join")
        << roomJson("11111111", 5, "playing", 1) << 400 << roomJson("11111111", 1, "playing", 2)
        << 0 << true << u"22222222"_s << 0 << u"房间 22222222 · 你执黑先行"_s;
    // Equal moves, a later state: the opponent resigned.
    QTest::newRow("done with equal moves applies")
        << roomJson("11111111", 1, "done", 2, 0, "resign", 1) << 400
        << roomJson("11111111", 1, "playing", 2, 0) << 0 << false << u"11111111"_s << 1
        << u"对手认输，你赢了！"_s;
}

void RoomPagesTest::lateAnswersAreDropped()
{
    QFETCH(QByteArray, poll);
    QFETCH(int, pollDelay);
    QFETCH(QByteArray, moved);
    QFETCH(int, moveDelay);
    QFETCH(bool, joinB);
    QFETCH(QString, roomId);
    QFETCH(int, moves);
    QFETCH(QString, status);
    AuthStore::setAccount(Account { .acc = u"mimi"_s });
    TestServer server;
    QVERIFY(server.listen());
    Api::setBaseForTesting(server.base());
    server.setHandler([&](const RecordedRequest& request) -> CannedReply {
        if (request.target.startsWith("/api/rooms/state"))
            return { 200, poll, "application/json", pollDelay };
        if (request.target == "/api/rooms/move")
            return { 200, moved, "application/json", moveDelay };
        if (request.target == "/api/rooms/join")
            return { 200, roomJson("22222222", 0, "playing", 2) };
        return { 200, R"({"ok":true,"rooms":[]})" };
    });
    GomokuRoomPage page;
    page.setPollInterval(60000); // polls only when the test says
    page.resize(390, 844);
    page.layoutIfNeeded();
    page.enter(Api::Room::fromJson(QJsonDocument::fromJson(roomJson("11111111", 0, "playing", 1))
                                       .object()
                                       .value("room"_L1)
                                       .toObject()));
    // enter() polled at once; that answer is held back by the server.
    if (joinB) {
        page.codeField()->setText(u"22222222"_s);
        page.tapJoin();
    } else {
        page.tapBoard(0);
    }
    QTRY_COMPARE(Api::requestsInFlightForTesting(), 0);
    QCOMPARE(page.room()->id, roomId);
    QCOMPARE(page.room()->moves, qint64(moves));
    QCOMPARE(page.status()->text(), status);
}

QTEST_MAIN(RoomPagesTest)
#include "tst_roompages.moc"
