// The envelope rules and the strict Account record, as pure functions over bytes.
#include <api/account.h>
#include <api/envelope.h>

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

// Pins down how a reply body becomes a result or an error text, and how an account record is read,
// written and named. No network or store is involved: each row gives bytes and the outcome
// expected from them. Unlike a lenient reader, the account reader refuses the whole record when
// one known field has the wrong type. The writer is checked by reading its output back and by
// looking at its keys.
class DecodingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void envelope_data();
    void envelope();
    void accountReader_data();
    void accountReader();
    void accountWriterRoundTrip_data();
    void accountWriterRoundTrip();
    void accountWriterLeavesOutAbsentFields();
    void accountName_data();
    void accountName();
};

void DecodingTest::envelope_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<QString>("expected"); // the error text, or the result as compact JSON

    const QString badFormat = u"服务器返回格式不对"_s;
    // Only an object under data replaces the envelope. With an array, null or text there, the
    // whole envelope is the result, as the next rows show.
    QTest::newRow("ok true, data object unwrapped")
        << QByteArray(R"({"ok":true,"data":{"a":1}})") << false << QString::fromUtf8(R"({"a":1})");
    // QJsonObject keeps its keys sorted, so the expected text has data before ok although the body
    // has them the other way round.
    QTest::newRow("ok true, data array keeps envelope") << QByteArray(
        R"({"ok":true,"data":[1]})") << false << QString::fromUtf8(R"({"data":[1],"ok":true})");
    QTest::newRow("data null keeps envelope")
        << QByteArray(R"({"data":null})") << false << QString::fromUtf8(R"({"data":null})");
    QTest::newRow("data text keeps envelope")
        << QByteArray(R"({"data":"x"})") << false << QString::fromUtf8(R"({"data":"x"})");
    QTest::newRow("no ok, only list")
        << QByteArray(R"({"list":[]})") << false << QString::fromUtf8(R"({"list":[]})");
    // Only the boolean false and the number 0 mean failure. The text "false", null or a missing ok
    // all count as success.
    QTest::newRow("ok as text is no failure") << QByteArray(R"({"ok":"false","msg":"m"})") << false
                                              << QString::fromUtf8(R"({"msg":"m","ok":"false"})");
    QTest::newRow("ok 1 is no failure")
        << QByteArray(R"({"ok":1})") << false << QString::fromUtf8(R"({"ok":1})");
    QTest::newRow("ok null is no failure")
        << QByteArray(R"({"ok":null})") << false << QString::fromUtf8(R"({"ok":null})");
    // With no usable text in the reply, the error falls back to this fixed message.
    QTest::newRow("ok false with data: data ignored")
        << QByteArray(R"({"ok":false,"data":{"a":1}})") << true << u"请求失败"_s;
    QTest::newRow("ok false alone") << QByteArray(R"({"ok":false})") << true << u"请求失败"_s;
    // The keys stand in reverse order here, so the row shows that msg, then error, then message is
    // a fixed priority and not the order in the body.
    QTest::newRow("msg first") << QByteArray(R"({"ok":false,"message":"c","error":"b","msg":"a"})")
                               << true << u"a"_s;
    // A value that is not text is skipped and not converted: 5 is passed over and error supplies
    // the message.
    QTest::newRow("number msg passed over")
        << QByteArray(R"({"ok":false,"msg":5,"error":"余额不足"})") << true << u"余额不足"_s;
    QTest::newRow("null msg and error passed over")
        << QByteArray(R"({"ok":false,"msg":null,"error":{},"message":"m"})") << true << u"m"_s;
    QTest::newRow("ok 0 with message")
        << QByteArray(R"({"ok":0,"message":"没有权限"})") << true << u"没有权限"_s;
    QTest::newRow("ok 0.0") << QByteArray(R"({"ok":0.0})") << true << u"请求失败"_s;
    // An empty msg still ends the search, so error is not consulted. A failure can thus carry an
    // empty text, and callers must not take an empty error for success.
    QTest::newRow("empty msg text is a text")
        << QByteArray(R"({"ok":false,"msg":"","error":"e"})") << true << QString();
    QTest::newRow("empty body") << QByteArray() << true << badFormat;
    QTest::newRow("html page") << QByteArray("<html><body>502 Bad Gateway</body></html>") << true
                               << badFormat;
    // The top level must be an object; valid JSON of another kind gets the same error as a body
    // that does not parse.
    QTest::newRow("empty array") << QByteArray("[]") << true << badFormat;
    QTest::newRow("bare number") << QByteArray("42") << true << badFormat;
    QTest::newRow("bare text") << QByteArray(R"("ok")") << true << badFormat;
    QTest::newRow("truncated object") << QByteArray(R"({"ok":true,"data":{)") << true << badFormat;
    QTest::newRow("trailing garbage") << QByteArray(R"({"ok":true} x)") << true << badFormat;
    // 1e400 is beyond the largest double, about 1.8e308, so the body is refused as a whole.
    QTest::newRow("number overflow") << QByteArray(R"({"v":1e400})") << true << badFormat;
    // An ordinary literal is needed here, since a raw one would keep \xff as four characters. The
    // bytes FF and FE never occur in UTF-8.
    QTest::newRow("invalid UTF-8") << QByteArray("{\"v\":\"\xff\xfe\"}") << true << badFormat;
}

void DecodingTest::envelope()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, failed);
    QFETCH(QString, expected);
    const Api::Result<QJsonObject> outcome = Api::decodeEnvelope(body);
    QCOMPARE(!outcome, failed);
    // error() is read only after a failure and the object only after a success.
    if (!outcome)
        QCOMPARE(outcome.error(), expected);
    else
        QCOMPARE(
            QString::fromUtf8(QJsonDocument(*outcome).toJson(QJsonDocument::Compact)), expected);
}

void DecodingTest::accountReader_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QString>("nick");
    QTest::addColumn<qint64>("coin"); // -1: absent

    QTest::newRow("full") << QByteArray(
        R"({"acc":"mimi","account":"mimi","nick":"咪咪","role":"admin","coin":120,"fish":3,"title":"猫王"})")
                          << true << u"咪咪"_s << qint64(120);
    // Null counts as absent and does not make the record unreadable, unlike a value of the wrong
    // type.
    QTest::newRow("nick null is absent")
        << QByteArray(R"({"acc":"a","nick":null})") << true << QString() << qint64(-1);
    QTest::newRow("extra key ignored")
        << QByteArray(R"({"acc":"a","level":9,"nick":"n"})") << true << u"n"_s << qint64(-1);
    // No field is required, so a readable record may still be without a name.
    QTest::newRow("empty object") << QByteArray("{}") << true << QString() << qint64(-1);
    QTest::newRow("coin 2^53+1 exact") << QByteArray(R"({"coin":9007199254740993})") << true
                                       << QString() << qint64(9007199254740993);
    QTest::newRow("coin int64 max") << QByteArray(R"({"coin":9223372036854775807})") << true
                                    << QString() << std::numeric_limits<qint64>::max();
    QTest::newRow("coin int64 min") << QByteArray(R"({"coin":-9223372036854775808})") << true
                                    << QString() << std::numeric_limits<qint64>::min();
    QTest::newRow("coin 0") << QByteArray(R"({"coin":0})") << true << QString() << qint64(0);
    QTest::newRow("coin 1") << QByteArray(R"({"coin":1})") << true << QString() << qint64(1);
    // What counts is the value, not the spelling: 2.0 and 1e3 are whole numbers and are accepted,
    // while 1.5 below is refused.
    QTest::newRow("coin 2.0 has no fraction")
        << QByteArray(R"({"coin":2.0})") << true << QString() << qint64(2);
    QTest::newRow("coin 1e3") << QByteArray(R"({"coin":1e3})") << true << QString() << qint64(1000);
    QTest::newRow("coin as text") << QByteArray(R"({"coin":"120"})") << false << QString()
                                  << qint64(-1);
    QTest::newRow("coin with fraction")
        << QByteArray(R"({"coin":1.5})") << false << QString() << qint64(-1);
    // This is 2^63, one past the maximum. The int64 maximum itself rounds to 2^63 as a double, so
    // a plain "not greater than max" test on doubles would let it through.
    QTest::newRow("coin beyond 64 bits")
        << QByteArray(R"({"coin":9223372036854775808})") << false << QString() << qint64(-1);
    QTest::newRow("fish -1e19 below 64 bits")
        << QByteArray(R"({"fish":-1e19})") << false << QString() << qint64(-1);
    // Wrapping to 64 bits would turn this into a believable 0, so it has to be refused.
    QTest::newRow("coin 2^64") << QByteArray(R"({"coin":18446744073709551616})") << false
                               << QString() << qint64(-1);
    QTest::newRow("coin boolean") << QByteArray(R"({"coin":true})") << false << QString()
                                  << qint64(-1);
    // From here single text fields have a wrong type, and each one alone makes the record
    // unreadable.
    QTest::newRow("nick number") << QByteArray(R"({"nick":5})") << false << QString() << qint64(-1);
    QTest::newRow("acc boolean") << QByteArray(R"({"acc":false})") << false << QString()
                                 << qint64(-1);
    QTest::newRow("title object") << QByteArray(R"({"title":{}})") << false << QString()
                                  << qint64(-1);
    QTest::newRow("role array") << QByteArray(R"({"role":["a"]})") << false << QString()
                                << qint64(-1);
    QTest::newRow("not an object") << QByteArray(R"(["acc"])") << false << QString() << qint64(-1);
    QTest::newRow("not JSON") << QByteArray("acc=mimi") << false << QString() << qint64(-1);
    QTest::newRow("empty bytes") << QByteArray() << false << QString() << qint64(-1);
}

void DecodingTest::accountReader()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, readable);
    QFETCH(QString, nick);
    QFETCH(qint64, coin);
    const std::optional<Account> record = Account::fromJsonBytes(json);
    QCOMPARE(record.has_value(), readable);
    if (!record)
        return;
    QCOMPARE(record->nick.value_or(QString()), nick);
    // A null nick in the table means the field must be absent. value_or alone would hide the
    // difference between absent and empty.
    QCOMPARE(record->nick.has_value(), !nick.isNull());
    // Since -1 stands for absent in the table, a row cannot expect a real coin value of -1.
    QCOMPARE(record->coin.has_value(), coin != -1);
    if (record->coin)
        QCOMPARE(*record->coin, coin);
}

void DecodingTest::accountWriterRoundTrip_data()
{
    QTest::addColumn<qint64>("coin");
    QTest::addColumn<qint64>("fish");
    QTest::newRow("small") << qint64(5) << qint64(0);
    // Neither value fits a double exactly, so a writer or reader that goes through one loses the
    // last digit.
    QTest::newRow("2^53+1") << qint64(9007199254740993) << qint64(-9007199254740993);
    QTest::newRow("64-bit limits")
        << std::numeric_limits<qint64>::max() << std::numeric_limits<qint64>::min();
}

void DecodingTest::accountWriterRoundTrip()
{
    QFETCH(qint64, coin);
    QFETCH(qint64, fish);
    // The values go in by position, so they depend on the field order of Account. acc and account
    // differ so that a swap is noticed, and the quotes and newline in the last one need escaping
    // in JSON.
    const Account record { u"mimi"_s, u"mimi2"_s, u"咪咪 🐱"_s, u"player"_s, coin, fish,
        u"\"猫王\"\n"_s };
    const std::optional<Account> back = Account::fromJsonBytes(record.toJsonBytes());
    QVERIFY(back);
    QCOMPARE(*back, record);
}

void DecodingTest::accountWriterLeavesOutAbsentFields()
{
    Account record;
    record.acc = u"mimi"_s;
    const QJsonObject written = record.toJson();
    // The reader takes null as absent, so a round trip would not notice fields written as null.
    // Comparing the exact key list does.
    QCOMPARE(written.keys(), QStringList { u"acc"_s });
    QCOMPARE(written.value("acc"_L1).toString(), u"mimi"_s);
}

void DecodingTest::accountName_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("name");
    QTest::newRow("acc wins") << QByteArray(R"({"acc":"a","account":"b"})") << u"a"_s;
    QTest::newRow("account when acc absent") << QByteArray(R"({"account":"b"})") << u"b"_s;
    // The choice depends on whether acc is present, not on whether it holds text: an empty acc
    // wins over b and the name stays empty.
    QTest::newRow("empty acc is used as it is")
        << QByteArray(R"({"acc":"","account":"b"})") << QString();
    QTest::newRow("neither") << QByteArray(R"({"nick":"n"})") << QString();
}

void DecodingTest::accountName()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, name);
    const std::optional<Account> record = Account::fromJsonBytes(json);
    // An unreadable record must stop the test here, before the optional is dereferenced.
    QVERIFY(record);
    QCOMPARE(record->name(), name);
}

QTEST_GUILESS_MAIN(DecodingTest)
#include "tst_decoding.moc"
