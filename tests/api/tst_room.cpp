// The room object as the backend sends it, read leniently: nothing it holds can crash the
// room screen or reach past the 225 points of the board.
#include <online/roomsnapshot.h>

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

class RoomSnapshotTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fields_data();
    void fields();
    void board_data();
    void board();
};

void RoomSnapshotTest::fields_data()
{
    QTest::addColumn<QByteArray>("room");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("state");
    QTest::addColumn<qint64>("turn");
    QTest::addColumn<qint64>("winner");
    QTest::newRow("as sent") << QByteArray(
        R"({"id":"12345678","host":"mimi","state":"playing","turn":2,"winner":0})")
                             << u"12345678"_s << u"playing"_s << qint64(2) << qint64(0);
    QTest::newRow("numbers as text")
        << QByteArray(R"({"id":12345678,"state":"done","turn":"1","winner":"2"})") << u"12345678"_s
        << u"done"_s << qint64(1) << qint64(2);
    QTest::newRow("wrong types read leniently")
        << QByteArray(R"({"id":"","state":7,"turn":[2],"winner":{"a":1}})") << QString() << u"7"_s
        << qint64(0) << qint64(0);
    QTest::newRow("a state this client does not know")
        << QByteArray(R"({"state":"paused","turn":true})") << QString() << u"paused"_s << qint64(1)
        << qint64(0);
    QTest::newRow("huge numbers") << QByteArray(R"({"turn":1e300,"winner":-99999999999999999999})")
                                  << QString() << QString() << qint64(0) << qint64(0);
    QTest::newRow("nothing") << QByteArray("{}") << QString() << QString() << qint64(0)
                             << qint64(0);
}

void RoomSnapshotTest::fields()
{
    QFETCH(QByteArray, room);
    QFETCH(QString, id);
    QFETCH(QString, state);
    QFETCH(qint64, turn);
    QFETCH(qint64, winner);
    const RoomSnapshot snapshot = RoomSnapshot::fromJson(QJsonDocument::fromJson(room).object());
    QCOMPARE(snapshot.id, id);
    QCOMPARE(snapshot.state, state);
    QCOMPARE(snapshot.turn, turn);
    QCOMPARE(snapshot.winner, winner);
}

void RoomSnapshotTest::board_data()
{
    QTest::addColumn<QByteArray>("board");
    QTest::addColumn<QList<int>>("expected"); // pairs of index, value; all else empty
    QTest::newRow("not a list") << QByteArray(R"("1,2,0")") << QList<int> {};
    QTest::newRow("short list") << QByteArray("[1,2]") << QList<int> { 0, 1, 1, 2 };
    QTest::newRow("non-numbers are empty")
        << QByteArray(R"([1,"2",null,{},2])") << QList<int> { 0, 1, 4, 2 };
    QTest::newRow("fractions taken as integers")
        << QByteArray("[1.9,2.0]") << QList<int> { 0, 1, 1, 2 };
    QByteArray longList = "[";
    for (int i = 0; i < 300; ++i)
        longList += i == 0 ? "1" : ",2";
    longList += "]";
    QList<int> all { 0, 1 };
    for (int i = 1; i < 225; ++i)
        all << i << 2;
    QTest::newRow("entries past 225 ignored") << longList << all;
}

void RoomSnapshotTest::board()
{
    QFETCH(QByteArray, board);
    QFETCH(QList<int>, expected);
    const QJsonObject room = QJsonDocument::fromJson("{\"board\":" + board + "}").object();
    const RoomSnapshot snapshot = RoomSnapshot::fromJson(room);
    GomokuAI::Board want {};
    for (qsizetype i = 0; i + 1 < expected.size(); i += 2)
        want[static_cast<std::size_t>(expected[i])] = expected[i + 1];
    QVERIFY(snapshot.board == want);
}

QTEST_GUILESS_MAIN(RoomSnapshotTest)
#include "tst_roomsnapshot.moc"
