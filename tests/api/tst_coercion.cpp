// The lenient readers and the query encoding, over JSON as the backend sends it.
#include <api/wire.h>

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Bad JSON or a top-level array comes back as an empty object, never as nullopt. The absent object
// therefore has its own test below.
std::optional<QJsonObject> parse(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

// Checks that reading a value never fails: input that cannot be used becomes an empty string, 0 or
// an empty list. Each _data slot fills a table, and Qt Test runs the slot of the same name once
// per row. The readers are fed through parse(), while the percent encoding works on plain strings.
class CoercionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void stringReads_data();
    void stringReads();
    void integerReads_data();
    void integerReads();
    void arrayKeepsOnlyObjects_data();
    void arrayKeepsOnlyObjects();
    void absentObjectReadsAsEmpty();
    void percentEncoding_data();
    void percentEncoding();
};

void CoercionTest::stringReads_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("expected");
    QTest::newRow("text") << QByteArray(R"({"v":"猫 & co"})") << u"猫 & co"_s;
    QTest::newRow("integer") << QByteArray(R"({"v":12})") << u"12"_s;
    QTest::newRow("negative") << QByteArray(R"({"v":-7})") << u"-7"_s;
    QTest::newRow("fraction") << QByteArray(R"({"v":3.5})") << u"3.5"_s;
    // 2^53+1 is the first whole number a double cannot hold. Read through a double it would end in
    // 992 instead of 993.
    QTest::newRow("2^53+1 exact") << QByteArray(R"({"v":9007199254740993})")
                                  << u"9007199254740993"_s;
    QTest::newRow("int64 max") << QByteArray(R"({"v":9223372036854775807})")
                               << u"9223372036854775807"_s;
    QTest::newRow("int64 min") << QByteArray(R"({"v":-9223372036854775808})")
                               << u"-9223372036854775808"_s;
    // Booleans read as digits, not as the words true and false.
    QTest::newRow("true") << QByteArray(R"({"v":true})") << u"1"_s;
    QTest::newRow("false") << QByteArray(R"({"v":false})") << u"0"_s;
    // A null that is present gives this literal text, while a missing key gives an empty string.
    QTest::newRow("null") << QByteArray(R"({"v":null})") << u"<null>"_s;
    QTest::newRow("missing") << QByteArray(R"({"w":1})") << QString();
    QTest::newRow("empty object") << QByteArray("{}") << QString();
}

void CoercionTest::stringReads()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, expected);
    // QString equality treats null and empty alike, so the rows with QString() do not tell the two
    // apart.
    QCOMPARE(Api::string(parse(json), u"v"_s), expected);
}

void CoercionTest::integerReads_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("number") << QByteArray(R"({"v":12})") << qint64(12);
    QTest::newRow("3.9 truncates") << QByteArray(R"({"v":3.9})") << qint64(3);
    // Rounding down would give -4 here, so this row tells truncation from floor.
    QTest::newRow("-3.9 truncates toward zero") << QByteArray(R"({"v":-3.9})") << qint64(-3);
    QTest::newRow("2^53+1 exact") << QByteArray(R"({"v":9007199254740993})")
                                  << qint64(9007199254740993);
    QTest::newRow("int64 max") << QByteArray(R"({"v":9223372036854775807})")
                               << std::numeric_limits<qint64>::max();
    QTest::newRow("int64 min") << QByteArray(R"({"v":-9223372036854775808})")
                               << std::numeric_limits<qint64>::min();
    // Too large a number gives 0 and is not clamped to the int64 maximum.
    QTest::newRow("number beyond 64 bits")
        << QByteArray(R"({"v":12345678901234567890})") << qint64(0);
    // Casting a double this large to qint64 is undefined in C++, so the range has to be checked
    // before converting.
    QTest::newRow("huge exponent") << QByteArray(R"({"v":1e300})") << qint64(0);
    QTest::newRow("true") << QByteArray(R"({"v":true})") << qint64(1);
    QTest::newRow("false") << QByteArray(R"({"v":false})") << qint64(0);
    // Text counts only if the whole of it is an optional single sign followed by ASCII digits
    // within the 64-bit range.
    QTest::newRow("text 12") << QByteArray(R"({"v":"12"})") << qint64(12);
    QTest::newRow("text -7") << QByteArray(R"({"v":"-7"})") << qint64(-7);
    QTest::newRow("text +12") << QByteArray(R"({"v":"+12"})") << qint64(12);
    QTest::newRow("text int64 max")
        << QByteArray(R"({"v":"9223372036854775807"})") << std::numeric_limits<qint64>::max();
    QTest::newRow("text int64 min")
        << QByteArray(R"({"v":"-9223372036854775808"})") << std::numeric_limits<qint64>::min();
    QTest::newRow("text 2^53+1") << QByteArray(R"({"v":"9007199254740993"})")
                                 << qint64(9007199254740993);
    // One more than the int64 maximum, so the first text value that must give 0.
    QTest::newRow("text beyond 64 bits")
        << QByteArray(R"({"v":"9223372036854775808"})") << qint64(0);
    // The leading 12 is not salvaged; one stray character spoils the whole text.
    QTest::newRow("text 12a") << QByteArray(R"({"v":"12a"})") << qint64(0);
    QTest::newRow("text leading space") << QByteArray(R"({"v":" 12"})") << qint64(0);
    QTest::newRow("text trailing space") << QByteArray(R"({"v":"12 "})") << qint64(0);
    QTest::newRow("text sign alone") << QByteArray(R"({"v":"-"})") << qint64(0);
    QTest::newRow("text two signs") << QByteArray(R"({"v":"+-1"})") << qint64(0);
    QTest::newRow("text empty") << QByteArray(R"({"v":""})") << qint64(0);
    // Unlike the JSON number 3.9, which reads as 3, a fraction in text is not truncated but gives
    // 0.
    QTest::newRow("text fraction") << QByteArray(R"({"v":"3.9"})") << qint64(0);
    QTest::newRow("text exponent") << QByteArray(R"({"v":"1e3"})") << qint64(0);
    // These are digits to Unicode but not ASCII, so a check based on Unicode digit classes would
    // wrongly accept them.
    QTest::newRow("text full-width digits") << QByteArray(R"({"v":"１２"})") << qint64(0);
    QTest::newRow("null") << QByteArray(R"({"v":null})") << qint64(0);
    QTest::newRow("array") << QByteArray(R"({"v":[1]})") << qint64(0);
    QTest::newRow("object") << QByteArray(R"({"v":{"a":1}})") << qint64(0);
    QTest::newRow("missing") << QByteArray(R"({"w":5})") << qint64(0);
}

void CoercionTest::integerReads()
{
    QFETCH(QByteArray, json);
    QFETCH(qint64, expected);
    QCOMPARE(Api::integer(parse(json), u"v"_s), expected);
}

void CoercionTest::arrayKeepsOnlyObjects_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("names");
    // Only direct elements count: the object inside the nested array is not lifted out, so x is
    // missing. The kept ones stay in order.
    QTest::newRow("mixed") << QByteArray(R"({"v":[{"n":"a"},2,"t",null,[{"n":"x"}],{"n":"b"}]})")
                           << QStringList { u"a"_s, u"b"_s };
    QTest::newRow("empty array") << QByteArray(R"({"v":[]})") << QStringList {};
    // A lone object is not wrapped into a list of one.
    QTest::newRow("single object, not an array")
        << QByteArray(R"({"v":{"n":"a"}})") << QStringList {};
    // Text that happens to hold JSON is not parsed a second time.
    QTest::newRow("text") << QByteArray(R"({"v":"[{}]"})") << QStringList {};
    QTest::newRow("missing") << QByteArray(R"({"w":[{"n":"a"}]})") << QStringList {};
}

void CoercionTest::arrayKeepsOnlyObjects()
{
    QFETCH(QByteArray, json);
    QFETCH(QStringList, names);
    QStringList actual;
    for (const QJsonObject& item : Api::array(parse(json), u"v"_s))
        actual.append(item.value("n"_L1).toString());
    QCOMPARE(actual, names);
}

void CoercionTest::absentObjectReadsAsEmpty()
{
    QCOMPARE(Api::string(std::nullopt, u"v"_s), QString());
    QCOMPARE(Api::integer(std::nullopt, u"v"_s), qint64(0));
    QVERIFY(Api::array(std::nullopt, u"v"_s).isEmpty());
}

void CoercionTest::percentEncoding_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("unreserved unchanged") << u"Az09-._~"_s << u"Az09-._~"_s;
    // Each character becomes three UTF-8 bytes, written with upper-case hex: E5 B0 8F and then E6
    // 98 8E.
    QTest::newRow("chinese as UTF-8 bytes") << u"小明"_s << u"%E5%B0%8F%E6%98%8E"_s;
    // A space becomes %20, not the plus sign used in form encoding.
    QTest::newRow("space") << u"a b"_s << u"a%20b"_s;
    QTest::newRow("query delimiters") << u"a&b=c"_s << u"a%26b%3Dc"_s;
    // The percent sign is encoded too, so encoding a value twice changes it again: %20 would
    // become %2520.
    QTest::newRow("plus, hash, percent") << u"+#%"_s << u"%2B%23%25"_s;
    QTest::newRow("slash and question mark") << u"/?"_s << u"%2F%3F"_s;
    // QString holds this as two UTF-16 units. They must be joined into one four-byte sequence, not
    // encoded one by one.
    QTest::newRow("emoji") << u"🐱"_s << u"%F0%9F%90%B1"_s;
    QTest::newRow("empty") << QString() << QString();
}

void CoercionTest::percentEncoding()
{
    QFETCH(QString, value);
    QFETCH(QString, encoded);
    QCOMPARE(Api::percentEncode(value), encoded);
}

// The include below is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(CoercionTest)
#include "tst_coercion.moc"
