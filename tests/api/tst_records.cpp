// The records pages get: each read leniently from one answer object, as the pages show them.
#include <api/records.h>

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Text that is not a JSON object gives an empty object instead of a failure, so a typing error in
// a row behaves like "{}".
QJsonObject parse(const QByteArray& json) { return QJsonDocument::fromJson(json).object(); }

} // namespace

// These tests need no server and share no state: each row's JSON goes straight to a record's
// fromJson(), and the fields or accessors are compared.
class RecordsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void displayName_data();
    void displayName();
    void chatMessage();
    void rankValueByKey_data();
    void rankValueByKey();
    void directMessageSender_data();
    void directMessageSender();
    void numbersAndTexts_data();
    void numbersAndTexts();
    void signedOnlyWhenTrue_data();
    void signedOnlyWhenTrue();
};

void RecordsTest::displayName_data()
{
    QTest::addColumn<QByteArray>("element");
    QTest::addColumn<QString>("name");
    QTest::newRow("nick") << QByteArray(R"({"nick":"小咪","acc":"mimi"})") << u"小咪"_s;
    // An empty nick counts as missing, so the name falls back to acc.
    QTest::newRow("empty nick") << QByteArray(R"({"nick":"","acc":"u7"})") << u"u7"_s;
    QTest::newRow("no nick") << QByteArray(R"({"acc":"u7"})") << u"u7"_s;
    // The number is turned into the text "42" rather than being dropped for having the wrong type.
    QTest::newRow("number acc") << QByteArray(R"({"acc":42})") << u"42"_s;
    QTest::newRow("nothing") << QByteArray("{}") << QString();
}

void RecordsTest::displayName()
{
    QFETCH(QByteArray, element);
    QFETCH(QString, name);
    // The same element is read by five record types, which must agree on the name, so a change of
    // the rule in just one of them fails here.
    QCOMPARE(Api::BoardPost::fromJson(parse(element)).displayName(), name);
    QCOMPARE(Api::OnlineMember::fromJson(parse(element)).displayName(), name);
    QCOMPARE(Api::Friend::fromJson(parse(element)).displayName(), name);
    QCOMPARE(Api::RankEntry::fromJson(parse(element)).displayName(), name);
    QCOMPARE(Api::ChatMessage::fromJson(parse(element)).displayName(), name);
}

void RecordsTest::chatMessage()
{
    // The id is a number beyond 32 bits and must come out as plain digits, without an exponent.
    // The empty nick makes acc the display name, and the unknown member x is ignored.
    const Api::ChatMessage read = Api::ChatMessage::fromJson(parse(
        R"({"id":1700000000123,"time":"08:00","nick":"","acc":"mimi","title":"猫王","text":"喵 🐱","x":1})"));
    QCOMPARE(read.id, u"1700000000123"_s);
    QCOMPARE(read.time, u"08:00"_s);
    QCOMPARE(read.displayName(), u"mimi"_s);
    QCOMPARE(read.title, u"猫王"_s);
    QCOMPARE(read.text, u"喵 🐱"_s);
    // An object without any members is still readable; its fields are simply empty.
    const Api::ChatMessage bare = Api::ChatMessage::fromJson(parse("{}"));
    QVERIFY(bare.id.isEmpty() && bare.time.isEmpty() && bare.text.isEmpty());
}

void RecordsTest::rankValueByKey_data()
{
    QTest::addColumn<QString>("by");
    QTest::addColumn<QString>("value");
    QTest::newRow("coin") << u"coin"_s << u"120"_s;
    QTest::newRow("win") << u"win"_s << u"7"_s;
    QTest::newRow("level") << u"level"_s << u"Lv3"_s;
    // The entry does contain a fish member with 9, yet the result is "Lv3": unknown keys are not
    // looked up by name but fall back to level.
    QTest::newRow("any other key reads level") << u"fish"_s << u"Lv3"_s;
}

void RecordsTest::rankValueByKey()
{
    QFETCH(QString, by);
    QFETCH(QString, value);
    // coin arrives as a number and win as a text, and value() returns both as texts: "120" and
    // "7".
    const auto entry = Api::RankEntry::fromJson(
        parse(R"({"acc":"mimi","coin":120,"win":"7","level":"Lv3","fish":9})"));
    QCOMPARE(entry.value(by), value);
}

void RecordsTest::directMessageSender_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("sender");
    QTest::newRow("from") << QByteArray(R"({"from":"bob","acc":"mimi"})") << u"bob"_s;
    // An empty from is treated like a missing one, so acc names the sender.
    QTest::newRow("empty from") << QByteArray(R"({"from":"","acc":"mimi"})") << u"mimi"_s;
    QTest::newRow("no from") << QByteArray(R"({"acc":"mimi"})") << u"mimi"_s;
}

void RecordsTest::directMessageSender()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, sender);
    QCOMPARE(Api::DirectMessage::fromJson(parse(message)).sender(), sender);
}

// Numbers may arrive as texts and texts as numbers; unusable values read as 0.
void RecordsTest::numbersAndTexts_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<qint64>("number");
    QTest::newRow("number") << QByteArray(R"({"v":30})") << qint64(30);
    QTest::newRow("text") << QByteArray(R"({"v":"30"})") << qint64(30);
    // The fraction is cut off, not rounded: 12.9 gives 12, not 13.
    QTest::newRow("fraction truncated") << QByteArray(R"({"v":12.9})") << qint64(12);
    // The whole text has to be a number. Neither the leading 3 nor a joined 30 is accepted, so the
    // result is 0.
    QTest::newRow("not a number") << QByteArray(R"({"v":"3 0"})") << qint64(0);
    QTest::newRow("missing") << QByteArray("{}") << qint64(0);
}

void RecordsTest::numbersAndTexts()
{
    QFETCH(QByteArray, answer);
    QFETCH(qint64, number);
    // Renames the placeholder member v to the field under test, so {"v":"30"} becomes
    // {"price":"30"} for price. The answer is copied first because replace() changes the array in
    // place and the next field needs the original.
    const auto as = [&answer](const char* key) {
        return parse(QByteArray(answer).replace("\"v\"", QByteArray("\"") + key + "\""));
    };
    QCOMPARE(Api::ShopItem::fromJson(as("price")).price, number);
    QCOMPARE(Api::Season::fromJson(as("signups")).signups, number);
    QCOMPARE(Api::SeasonStanding::fromJson(as("points")).points, number);
    QCOMPARE(Api::PointsBalance::fromJson(as("fish")).fish, number);
    QCOMPARE(Api::Redemption::fromJson(as("coin")).coin, number);
    QCOMPARE(Api::Redemption::fromJson(as("days")).days, number);
}

void RecordsTest::signedOnlyWhenTrue_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("signedUp");
    QTest::newRow("true") << QByteArray(R"({"signed":true})") << true;
    QTest::newRow("false") << QByteArray(R"({"signed":false})") << false;
    // Only a JSON true counts. This is stricter than the ok member of an answer, where 1 is
    // accepted.
    QTest::newRow("1 is no true") << QByteArray(R"({"signed":1})") << false;
    QTest::newRow("a text is no true") << QByteArray(R"({"signed":"true"})") << false;
    QTest::newRow("missing") << QByteArray("{}") << false;
}

void RecordsTest::signedOnlyWhenTrue()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, signedUp);
    // Both records read the same signed member, each into a field with a different name.
    QCOMPARE(Api::SeasonStanding::fromJson(parse(answer)).signedUp, signedUp);
    QCOMPARE(Api::PointsBalance::fromJson(parse(answer)).signedToday, signedUp);
}

QTEST_GUILESS_MAIN(RecordsTest)
#include "tst_records.moc"
