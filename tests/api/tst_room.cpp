// The room object as the backend sends it, read leniently: nothing it holds can crash the
// room screen or reach past the points of a board.
#include <api/room.h>

#include <QJsonDocument>
#include <QTest>

// Feeds room JSON to Api::Room::fromJson and compares the result with tables of expected values.
// Each _data slot fills rows, and the slot of the same name runs once per row, fetching the
// columns by name; fields covers the single values and board the list of cells. The metatype
// declaration lets Api::RoomState travel as a column of such a table.
Q_DECLARE_METATYPE(Api::RoomState)

using namespace Qt::StringLiterals;

class RoomTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fields_data();
    void fields();
    void board_data();
    void board();
};

void RoomTest::fields_data()
{
    QTest::addColumn<QByteArray>("room");
    QTest::addColumn<QString>("id");
    QTest::addColumn<Api::RoomState>("state");
    QTest::addColumn<qint64>("turn");
    QTest::addColumn<qint64>("winner");
    QTest::newRow("as sent") << QByteArray(
        R"({"id":"12345678","host":"mimi","state":"playing","turn":2,"winner":0})")
                             << u"12345678"_s << Api::RoomState::Playing << qint64(2) << qint64(0);
    QTest::newRow("numbers as text")
        << QByteArray(R"({"id":12345678,"state":"done","turn":"1","winner":"2"})") << u"12345678"_s
        << Api::RoomState::Done << qint64(1) << qint64(2);
    // An array or object in place of a number reads as 0, and a number in place of the state reads
    // as Unknown.
    QTest::newRow("wrong types read leniently")
        << QByteArray(R"({"id":"","state":7,"turn":[2],"winner":{"a":1}})") << QString()
        << Api::RoomState::Unknown << qint64(0) << qint64(0);
    // An unlisted state falls back to Unknown, while true as the turn counts as 1.
    QTest::newRow("a state this client does not know")
        << QByteArray(R"({"state":"paused","turn":true})") << QString() << Api::RoomState::Unknown
        << qint64(1) << qint64(0);
    // Both numbers lie outside the range of qint64 and read as 0, not as the nearest limit.
    QTest::newRow("huge numbers") << QByteArray(R"({"turn":1e300,"winner":-99999999999999999999})")
                                  << QString() << Api::RoomState::Unknown << qint64(0) << qint64(0);
    QTest::newRow("nothing") << QByteArray("{}") << QString() << Api::RoomState::Unknown
                             << qint64(0) << qint64(0);
    QTest::newRow("open") << QByteArray(R"({"state":"open"})") << QString() << Api::RoomState::Open
                          << qint64(0) << qint64(0);
    QTest::newRow("states are exact") << QByteArray(R"({"state":"Open "})") << QString()
                                      << Api::RoomState::Unknown << qint64(0) << qint64(0);
}

void RoomTest::fields()
{
    QFETCH(QByteArray, room);
    QFETCH(QString, id);
    QFETCH(Api::RoomState, state);
    QFETCH(qint64, turn);
    QFETCH(qint64, winner);
    const Api::Room read = Api::Room::fromJson(QJsonDocument::fromJson(room).object());
    QCOMPARE(read.id, id);
    QCOMPARE(read.state, state);
    QCOMPARE(read.turn, turn);
    QCOMPARE(read.winner, winner);
}

void RoomTest::board_data()
{
    QTest::addColumn<QByteArray>("board");
    QTest::addColumn<QList<int>>("expected"); // pairs of index, value; all else empty
    QTest::newRow("not a list") << QByteArray(R"("1,2,0")") << QList<int> {};
    QTest::newRow("short list") << QByteArray("[1,2]") << QList<int> { 0, 1, 1, 2 };
    // Unusable entries keep their places, so the last 2 stays at index 4. The text "2" counts as
    // empty here, although a turn sent as text is accepted in fields.
    QTest::newRow("non-numbers are empty")
        << QByteArray(R"([1,"2",null,{},2])") << QList<int> { 0, 1, 4, 2 };
    QTest::newRow("fractions taken as integers")
        << QByteArray("[1.9,2.0]") << QList<int> { 0, 1, 1, 2 };
    // 400 entries exceed both the 225 asked for and the 361 of a 19 by 19 board, so this row also
    // exercises the size limit checked in board().
    QByteArray longList = "[";
    for (int i = 0; i < 400; ++i)
        longList += i == 0 ? "1" : ",2";
    longList += "]";
    QList<int> all { 0, 1 };
    for (int i = 1; i < 225; ++i)
        all << i << 2;
    QTest::newRow("a Gomoku board takes the first 225") << longList << all;
}

void RoomTest::board()
{
    QFETCH(QByteArray, board);
    QFETCH(QList<int>, expected);
    const QJsonObject room = QJsonDocument::fromJson("{\"board\":" + board + "}").object();
    const Api::Room read = Api::Room::fromJson(room);
    QList<qint64> want(225, 0);
    // The pairs 0, 1, 4, 2 set want[0] to 1 and want[4] to 2; an index must stay below 225.
    for (qsizetype i = 0; i + 1 < expected.size(); i += 2)
        want[expected[i]] = expected[i + 1];
    // Lists of different length are unequal, so cells(225) has to pad a short or missing list to
    // 225 entries.
    QCOMPARE(read.cells(225), want);
    // Whatever was sent, no more than the largest board is kept.
    QVERIFY(read.board.size() <= 19 * 19);
}

QTEST_GUILESS_MAIN(RoomTest)
#include "tst_room.moc"
