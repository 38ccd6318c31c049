// Every endpoint's wire form in one table, then the completion shapes.
#include "apitestsupport.h"
#include "testserver.h"
#include <api/api.h>
#include <api/authstore.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Done = std::function<void()>;

// One endpoint call and the request it must produce. The call lambda starts the request for the
// given receiver and reports through Done, which hides the different completion signatures from
// the tests. wireForm() compares the recorded request with method, target and body, while
// completionDiesWithItsReceiver() uses only the call.
struct WireCase {
    const char* name;
    // The receiver is a parameter rather than a capture because the two tests pass different ones:
    // the test object itself, or a page that is deleted while the request is pending.
    std::function<void(QObject* receiver, Done)> call;
    QByteArray method;
    QByteArray target;
    QByteArray body; // JSON; empty: no body at all
};

// What a list call delivered: the names of its records, or "error:<text>".
template <class T>
QStringList describe(
    const Api::Result<QList<T>>& items, const std::function<QString(const T&)>& nameOf)
{
    // A failed result becomes a one-element list with a prefix, so a single QStringList comparison
    // covers both outcomes. The error 维护中, for example, is expected as "error:维护中" and cannot be
    // mistaken for a record's name.
    if (!items)
        return { u"error:"_s + items.error() };
    // A successful answer without records ends as an empty list, which differs from the
    // one-element list of a failure.
    QStringList names;
    for (const T& item : *items)
        names.append(nameOf(item));
    return names;
}

// The table is built at the first call and lives until the program ends, so the reference returned
// here, and references to its rows, stay valid across test functions.
const QList<WireCase>& wireCases()
{
    // Each call copies Done into the completion, which runs after the call lambda has returned.
    // The name "mimi" in targets and bodies is the account set by init(). Query values are
    // expected percent-encoded as UTF-8: 小明 is the six bytes E5 B0 8F E6 98 8E, and in "a
    // b&acc=x#y+%" the & becomes %26 and the = becomes %3D, so a partner's name cannot add a
    // second acc parameter. The rank row is the exception: its & and = go out as given.
    static const QList<WireCase> cases {
        { "chat", [](QObject* r, Done d) { Api::chat(r, 80, [d](auto) { d(); }); }, "GET",
            "/api/chat?limit=80", {} },
        { "sendChat", [](QObject* r, Done d) { Api::sendChat(r, u"你好 🐱"_s, [d](auto) { d(); }); },
            "POST", "/api/chat", R"({"acc":"mimi","text":"你好 🐱"})" },
        { "rank, not encoded",
            [](QObject* r, Done d) { Api::rank(r, u"coin&x=1"_s, [d](auto) { d(); }); }, "GET",
            "/api/rank?by=coin&x=1", {} },
        { "shop", [](QObject* r, Done d) { Api::shop(r, [d](auto) { d(); }); }, "GET", "/api/shop",
            {} },
        { "buy", [](QObject* r, Done d) { Api::buy(r, u"hat-1"_s, [d](auto) { d(); }); }, "POST",
            "/api/shop/buy", R"({"acc":"mimi","id":"hat-1"})" },
        { "board", [](QObject* r, Done d) { Api::board(r, [d](auto) { d(); }); }, "GET",
            "/api/board", {} },
        { "postBoard", [](QObject* r, Done d) { Api::postBoard(r, u"喵"_s, [d](auto) { d(); }); },
            "POST", "/api/board", R"({"acc":"mimi","text":"喵"})" },
        { "online", [](QObject* r, Done d) { Api::online(r, [d](auto) { d(); }); }, "GET",
            "/api/online", {} },
        { "friends", [](QObject* r, Done d) { Api::friends(r, [d](auto) { d(); }); }, "GET",
            "/api/friends", {} },
        { "friendRequest",
            [](QObject* r, Done d) { Api::friendRequest(r, u"bob"_s, [d](auto) { d(); }); }, "POST",
            "/api/friends/request", R"({"acc":"mimi","target":"bob"})" },
        { "messages, chinese partner",
            [](QObject* r, Done d) { Api::messages(r, u"小明"_s, [d](auto) { d(); }); }, "GET",
            "/api/messages?with=%E5%B0%8F%E6%98%8E&acc=mimi", {} },
        { "messages, hostile partner",
            [](QObject* r, Done d) { Api::messages(r, u"a b&acc=x#y+%"_s, [d](auto) { d(); }); },
            "GET", "/api/messages?with=a%20b%26acc%3Dx%23y%2B%25&acc=mimi", {} },
        { "sendMessage",
            [](QObject* r, Done d) { Api::sendMessage(r, u"bob"_s, u"hi"_s, [d](auto) { d(); }); },
            "POST", "/api/messages", R"({"acc":"mimi","to":"bob","with":"bob","text":"hi"})" },
        { "season", [](QObject* r, Done d) { Api::season(r, [d](auto) { d(); }); }, "GET",
            "/api/season", {} },
        { "seasonMe", [](QObject* r, Done d) { Api::seasonMe(r, [d](auto) { d(); }); }, "GET",
            "/api/season/me?acc=mimi", {} },
        { "seasonSignup", [](QObject* r, Done d) { Api::seasonSignup(r, [d](auto) { d(); }); },
            "POST", "/api/season/signup", R"({"acc":"mimi"})" },
        { "seasonClaim", [](QObject* r, Done d) { Api::seasonClaim(r, [d](auto) { d(); }); },
            "POST", "/api/season/claim", R"({"acc":"mimi"})" },
        { "points", [](QObject* r, Done d) { Api::points(r, [d](auto) { d(); }); }, "GET",
            "/api/points?acc=mimi", {} },
        { "pointsSignin", [](QObject* r, Done d) { Api::pointsSignin(r, [d](auto) { d(); }); },
            "POST", "/api/points/signin", R"({"acc":"mimi"})" },
        { "pointsExchange, a number",
            [](QObject* r, Done d) {
                // This is 2^53 + 1, the first positive integer a double cannot hold. Passed
                // through a double it would become 9007199254740992 and the body comparison would
                // fail, so the amount has to stay a 64-bit integer up to the wire.
                Api::pointsExchange(r, 9007199254740993, [d](auto) { d(); });
            },
            "POST", "/api/points/exchange", R"({"acc":"mimi","amount":9007199254740993})" },
        { "redeem", [](QObject* r, Done d) { Api::redeem(r, u"CAT-2024"_s, [d](auto) { d(); }); },
            "POST", "/api/redeem", R"({"acc":"mimi","code":"CAT-2024"})" },
        { "roomState",
            [](QObject* r, Done d) { Api::roomState(r, u"r 1/2"_s, [d](auto) { d(); }); }, "GET",
            "/api/rooms/state?id=r%201%2F2", {} },
        { "roomMove",
            [](QObject* r, Done d) { Api::roomMove(r, u"r1"_s, 7, 14, [d](auto) { d(); }); },
            "POST", "/api/rooms/move", R"({"id":"r1","x":7,"y":14})" },
        { "roomCreate, no body", [](QObject* r, Done d) { Api::roomCreate(r, [d](auto) { d(); }); },
            "POST", "/api/rooms", {} },
        { "roomJoin", [](QObject* r, Done d) { Api::roomJoin(r, u"r1"_s, [d](auto) { d(); }); },
            "POST", "/api/rooms/join", R"({"id":"r1"})" },
        { "health", [](QObject* r, Done d) { Api::health(r, [d](bool, QString, qint64) { d(); }); },
            "GET", "/api/health", {} },
        { "ping", [](QObject* r, Done d) { Api::ping(r, [d](qint64) { d(); }); }, "GET",
            "/api/health", {} },
        { "integrity", [](QObject* r, Done d) { Api::integrity(r, [d](bool, QString) { d(); }); },
            "GET", "/api/integrity", {} },
        { "adminLog", [](QObject* r, Done d) { Api::adminLog(r, [d](auto) { d(); }); }, "GET",
            "/api/admin/logs?limit=40", {} },
        { "logout, an empty object", [](QObject* r, Done d) { Api::logout(r, [d](auto) { d(); }); },
            "POST", "/api/logout", "{}" },
    };
    return cases;
}

} // namespace

// Qt Test calls the private slots in declaration order, runs init() before every data row, and
// takes the rows of a test from the slot of the same name ending in _data. The requests are
// asynchronous, so the tests wait with the QTRY macros, which keep the event loop running until
// the condition holds or the time is up.
class EndpointsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    void wireForm_data();
    void wireForm();
    void completionDiesWithItsReceiver_data();
    void completionDiesWithItsReceiver();
    void memberNameIsReadAtEachCall_data();
    void memberNameIsReadAtEachCall();
    void listShapes_data();
    void listShapes();
    void flagShape_data();
    void flagShape();
    void roomShape_data();
    void roomShape();
    void objectShapeReadsTheResult();
    void healthAndPingMeasureTheWait();
    void healthAndPingWhenRefused();
    void integrity_data();
    void integrity();
    void emptyCompletionsAreAllowed();

private:
    // Replaced by init() before every row, so requests() holds only what the current row sent. The
    // exact request counts in the tests depend on that.
    std::unique_ptr<TestServer> m_server;
};

void EndpointsTest::initTestCase()
{
    // Runs once, ahead of the first init(), because init() already clears and writes the
    // AuthStore.
    useIsolatedStores();
    AuthStore::setCredentialStoreEnabledForTesting(false);
}

// Gives every row a new server, a base address that points to it and a known account. If listen()
// fails, QVERIFY leaves this function and Qt Test does not run the row's test body.
void EndpointsTest::init()
{
    m_server = std::make_unique<TestServer>();
    QVERIFY(m_server->listen());
    // Set again for every row because each server has its own address. This also replaces the
    // refused address that healthAndPingWhenRefused() leaves behind.
    Api::setBaseForTesting(m_server->base());
    AuthStore::clear();
    // The two names differ so that a request shows which one it used: the table expects "mimi",
    // and "other" appears in no expected target or body. It comes after clear() so that this
    // account is the one in force.
    AuthStore::setAccount(Account { u"mimi"_s, u"other"_s });
}

void EndpointsTest::wireForm_data()
{
    // A row carries only its index into wireCases(), so the two tests sharing these rows read the
    // same static entries, and a new table entry is covered by both.
    QTest::addColumn<int>("index");
    for (int i = 0; i < wireCases().size(); ++i)
        QTest::newRow(wireCases()[i].name) << i;
}

void EndpointsTest::wireForm()
{
    QFETCH(int, index);
    const WireCase& expected = wireCases()[index];
    int done = 0;
    expected.call(this, [&done] { ++done; });
    // The completion needs a running event loop, which this wait provides. The recorded request is
    // examined only after the completion has reported.
    QTRY_COMPARE_WITH_TIMEOUT(done, 1, 10000);
    // Exactly one: an endpoint that sends an extra request fails here, and first() below needs at
    // least one entry.
    QCOMPARE(m_server->requests().size(), 1);
    const RecordedRequest& sent = m_server->requests().first();
    QCOMPARE(sent.method, expected.method);
    // Compared byte for byte, so the percent-encoding and the order of the query parameters count
    // too: "acc=mimi&with=..." would fail where "with=...&acc=mimi" is expected.
    QCOMPARE(sent.target, expected.target);
    // An empty expectation means that not a single byte may be sent, as for GET requests and for
    // roomCreate.
    if (expected.body.isEmpty()) {
        QVERIFY(sent.body.isEmpty());
    } else {
        // Same members with the same JSON types (an integer stays a number, exactly).
        const QJsonObject body = QJsonDocument::fromJson(sent.body).object();
        // Comparing parsed objects ignores the order of members and any white space; layout on the
        // wire is checked by the request layer's own test.
        QCOMPARE(body, QJsonDocument::fromJson(expected.body).object());
        for (const QString& key : body.keys())
            QCOMPARE(body.value(key).type(),
                QJsonDocument::fromJson(expected.body).object().value(key).type());
    }
}

// The same rows again: the rule holds for every endpoint in the table, not for one sample.
void EndpointsTest::completionDiesWithItsReceiver_data() { wireForm_data(); }

// The page that asked is closed while its request is in flight: the answer still arrives and
// is read, but the completion (which would touch the page) never runs.
void EndpointsTest::completionDiesWithItsReceiver()
{
    QFETCH(int, index);
    // The answer is held back for 50 ms, while the page is deleted directly after the call, so the
    // deletion falls within the life of the request.
    m_server->setReply({ .delayMs = 50 });
    auto* page = new QObject;
    int done = 0;
    wireCases()[index].call(page, [&done] { ++done; });
    delete page;
    // The steps build on each other: the request has reached the server, then nothing is in flight
    // any more, and only then does a count of 0 show that the completion was dropped rather than
    // merely late.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requests().size(), 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(Api::requestsInFlightForTesting(), 0, 10000);
    // Runs whatever is still queued on this thread, so that a completion posted at the last moment
    // would be counted before the comparison.
    QCoreApplication::processEvents();
    QCOMPARE(done, 0);
}

// Each row gives the cached account as JSON, the GET target it must lead to and the plain name
// expected in a POST body.
void EndpointsTest::memberNameIsReadAtEachCall_data()
{
    QTest::addColumn<QByteArray>("cached"); // empty: nothing cached
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QString>("acc");
    // The cached object has no acc member, so the name is taken from account instead.
    QTest::newRow("account when acc is absent")
        << QByteArray(R"({"account":"second"})") << QByteArray("/api/points?acc=second")
        << u"second"_s;
    // 咪 is E5 92 AA in UTF-8, the space becomes %20, & becomes %26 and = becomes %3D. The body
    // carries the same name unencoded, hence the separate acc column.
    QTest::newRow("non-ASCII name encoded")
        << QByteArray(R"({"acc":"咪 &="})") << QByteArray("/api/points?acc=%E5%92%AA%20%26%3D")
        << u"咪 &="_s;
    // Without an account the request is still sent, with the parameter present and its value
    // empty.
    QTest::newRow("nothing cached: sent empty")
        << QByteArray() << QByteArray("/api/points?acc=") << QString();
}

void EndpointsTest::memberNameIsReadAtEachCall()
{
    QFETCH(QByteArray, cached);
    QFETCH(QByteArray, target);
    QFETCH(QString, acc);
    // Replaces the account set by init(). Empty bytes stand for having no account at all, which is
    // passed as nullopt rather than parsed.
    AuthStore::setAccount(cached.isEmpty() ? std::nullopt : Account::fromJsonBytes(cached));
    int done = 0;
    // One GET and one POST, because the name travels in the query of the first and in the JSON
    // body of the second.
    Api::points(this, [&done](auto) { ++done; });
    Api::sendChat(this, u"x"_s, [&done](auto) { ++done; });
    QTRY_COMPARE_WITH_TIMEOUT(done, 2, 10000);
    QCOMPARE(m_server->requests().size(), 2);
    // The two requests may arrive in either order, so the method decides which expectation
    // applies.
    for (const RecordedRequest& sent : m_server->requests()) {
        if (sent.method == "GET")
            QCOMPARE(sent.target, target);
        else
            QCOMPARE(QJsonDocument::fromJson(sent.body).object().value("acc"_L1).toString(), acc);
    }
}

// The function column is a key into the table of calls in listShapes(). The expected column holds
// record names in answer order, or a single "error:" entry.
void EndpointsTest::listShapes_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QStringList>("expected");

    // An empty first list does not settle the matter: board goes on to messages and delivers m1
    // and m2.
    QTest::newRow("board: empty list falls back to messages")
        << u"board"_s << QByteArray(R"({"list":[],"messages":[{"acc":"m1"},{"acc":"m2"}]})")
        << QStringList { u"m1"_s, u"m2"_s };
    QTest::newRow("board: non-empty list wins")
        << u"board"_s << QByteArray(R"({"list":[{"acc":"l1"}],"messages":[{"acc":"m1"}]})")
        << QStringList { u"l1"_s };
    // Elements that are not objects are dropped. Here that leaves no record in list, which then
    // counts as empty, so messages is read.
    QTest::newRow("board: list of non-objects falls back")
        << u"board"_s << QByteArray(R"({"list":[1,"x"],"messages":[{"acc":"m1"}]})")
        << QStringList { u"m1"_s };
    // The order is the reverse of board's: with both lists filled, chat takes messages.
    QTest::newRow("chat: messages first")
        << u"chat"_s << QByteArray(R"({"messages":[{"acc":"m1"}],"list":[{"acc":"l1"}]})")
        << QStringList { u"m1"_s };
    QTest::newRow("chat: list second")
        << u"chat"_s << QByteArray(R"({"list":[{"acc":"l1"}]})") << QStringList { u"l1"_s };
    // The envelope is removed first, so the list is looked up within data.
    QTest::newRow("chat: inside data")
        << u"chat"_s << QByteArray(R"({"ok":true,"data":{"messages":[{"acc":"d1"}]}})")
        << QStringList { u"d1"_s };
    // A missing list on a successful answer is delivered as an empty list, not as a failure.
    QTest::newRow("shop: no items, no error")
        << u"shop"_s << QByteArray(R"({"ok":true})") << QStringList {};
    // The null element is skipped without ending the list or leaving a blank record, so i1 and i2
    // remain in order.
    QTest::newRow("shop: items") << u"shop"_s
                                 << QByteArray(R"({"items":[{"id":"i1"},null,{"id":"i2"}]})")
                                 << QStringList { u"i1"_s, u"i2"_s };
    QTest::newRow("rank: falls back to rank")
        << u"rank"_s << QByteArray(R"({"rank":[{"acc":"r1"}]})") << QStringList { u"r1"_s };
    QTest::newRow("online: falls back to online")
        << u"online"_s << QByteArray(R"({"online":[{"acc":"o1"}]})") << QStringList { u"o1"_s };
    QTest::newRow("friends: falls back to friends")
        << u"friends"_s << QByteArray(R"({"friends":[{"acc":"f1"}]})") << QStringList { u"f1"_s };
    // Unlike board and chat, this endpoint does not accept list in place of messages, and the
    // result is a successful empty list.
    QTest::newRow("messages: no second key")
        << u"messages"_s << QByteArray(R"({"list":[{"acc":"l1"}]})") << QStringList {};
    QTest::newRow("adminLog: list only")
        << u"adminLog"_s << QByteArray(R"({"list":[{"acc":"boss"}],"logs":[{"acc":"x"}]})")
        << QStringList { u"boss"_s };
    // ok false turns the whole answer into an error, and the text comes from msg.
    QTest::newRow("error text, no list")
        << u"board"_s << QByteArray(R"({"ok":false,"msg":"维护中"})")
        << QStringList { u"error:维护中"_s };
}

void EndpointsTest::listShapes()
{
    QFETCH(QString, function);
    QFETCH(QByteArray, answer);
    QFETCH(QStringList, expected);
    m_server->setReply({ 200, answer });
    // An optional, because an empty list is a valid delivery and must differ from a completion
    // that has not run yet.
    std::optional<QStringList> seen;
    int calls = 0;
    // Each list names its records by a field of its own.
    auto named = [&](auto nameOf) {
        // nameOf is copied because it is a parameter of the outer lambda, which has returned long
        // before the completion runs. The counter and seen belong to the test function and are
        // captured by reference. The auto parameter lets one adapter serve every record type.
        return [&, nameOf](const auto& items) {
            ++calls;
            // Wrapping the lambda in std::function is required: describe() deduces T from that
            // parameter too, and deduction does not look through a lambda's conversion.
            seen = describe(items, std::function(nameOf));
        };
    };
    // Every entry is a call without arguments, so building the table sends nothing; only the entry
    // picked by the row is run.
    const QHash<QString, std::function<void()>> calls_ {
        { u"board"_s,
            [&] { Api::board(this, named([](const Api::BoardPost& p) { return p.acc; })); } },
        { u"chat"_s,
            [&] { Api::chat(this, 80, named([](const Api::ChatMessage& m) { return m.acc; })); } },
        { u"shop"_s, [&] { Api::shop(this, named([](const Api::ShopItem& i) { return i.id; })); } },
        { u"rank"_s,
            [&] {
                Api::rank(this, u"coin"_s, named([](const Api::RankEntry& e) { return e.acc; }));
            } },
        { u"online"_s,
            [&] { Api::online(this, named([](const Api::OnlineMember& m) { return m.acc; })); } },
        { u"friends"_s,
            [&] { Api::friends(this, named([](const Api::Friend& f) { return f.acc; })); } },
        { u"messages"_s,
            [&] {
                Api::messages(
                    this, u"bob"_s, named([](const Api::DirectMessage& m) { return m.acc; }));
            } },
        { u"adminLog"_s,
            [&] { Api::adminLog(this, named([](const Api::LogEntry& e) { return e.acc; })); } },
    };

    // An unknown name would yield an empty std::function, and calling that throws, so each
    // function text in the rows needs an entry above.
    calls_.value(function)();
    QTRY_VERIFY_WITH_TIMEOUT(seen.has_value(), 10000);
    QCOMPARE(calls, 1);
    QCOMPARE(*seen, expected);
}

// Covers endpoints whose completion gets only success or an error text, with buy as the example.
void EndpointsTest::flagShape_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");
    QTest::newRow("success") << QByteArray(R"({"ok":true})") << true << QString();
    // Failure has to be stated: an object without an ok member counts as success, whatever else it
    // contains.
    QTest::newRow("success without ok") << QByteArray(R"({"list":[]})") << true << QString();
    QTest::newRow("ok false with msg")
        << QByteArray(R"({"ok":false,"msg":"余额不足"})") << false << u"余额不足"_s;
    // Text that is not JSON yields a fixed message of the client, since there is no msg to take it
    // from.
    QTest::newRow("bad format") << QByteArray("nope") << false << u"服务器返回格式不对"_s;
}

void EndpointsTest::flagShape()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    m_server->setReply({ 200, answer });
    std::optional<Api::Result<void>> seen;
    Api::buy(this, u"hat"_s, [&seen](Api::Result<void> result) { seen = std::move(result); });
    QTRY_VERIFY_WITH_TIMEOUT(seen.has_value(), 10000);
    QCOMPARE(seen->ok(), ok);
    // The error text is read only after a failure, when the result actually holds one.
    if (!ok)
        QCOMPARE(seen->error(), error);
}

void EndpointsTest::roomShape_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("roomId"); // null: no room
    QTest::addColumn<QString>("error"); // null: no error
    QTest::newRow("room object") << QByteArray(R"({"room":{"id":"r9"}})") << u"r9"_s << QString();
    QTest::newRow("room inside data")
        << QByteArray(R"({"ok":true,"data":{"room":{"id":"r9"}}})") << u"r9"_s << QString();
    // Success without a room is an outcome of its own: the result is ok and the optional inside it
    // is empty.
    QTest::newRow("no room on success") << QByteArray(R"({"ok":true})") << QString() << QString();
    // A text in place of the room object counts as no room and not as an error.
    QTest::newRow("room not an object") << QByteArray(R"({"room":"r9"})") << QString() << QString();
    QTest::newRow("error") << QByteArray(R"({"ok":false,"error":"房间已满"})") << QString()
                           << u"房间已满"_s;
}

void EndpointsTest::roomShape()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, roomId);
    QFETCH(QString, error);
    m_server->setReply({ 200, answer });
    int calls = 0;
    std::optional<Api::RoomResult> seen;
    Api::roomCreate(this, [&](Api::RoomResult result) {
        ++calls;
        seen = std::move(result);
    });
    QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 10000);
    // The null error text tells success from failure, and the null roomId then tells whether a
    // room is expected, so two columns describe three outcomes.
    QCOMPARE(seen->ok(), error.isNull());
    if (!seen->ok()) {
        QCOMPARE(seen->error(), error);
        // A failed result holds no room to look at, so the checks on value() below are for
        // successes only.
        return;
    }
    QCOMPARE(seen->value().has_value(), !roomId.isNull());
    if (seen->value())
        QCOMPARE(seen->value()->id, roomId);
}

void EndpointsTest::objectShapeReadsTheResult()
{
    // The object is read from inside data, and signups is sent as the text "7" to show that it
    // still arrives as the number 7.
    m_server->setReply({ 200, R"({"ok":true,"data":{"name":"S3","signups":"7","rank":[]}})" });
    std::optional<Api::Result<Api::Season>> seen;
    Api::season(this, [&seen](Api::Result<Api::Season> season) { seen = std::move(season); });
    QTRY_VERIFY_WITH_TIMEOUT(seen.has_value(), 10000);
    QVERIFY(seen->ok());
    QCOMPARE((*seen)->name, u"S3"_s);
    QCOMPARE((*seen)->signups, qint64(7));
    QVERIFY((*seen)->rank.startsWith(u"["_s)); // an array's text, as the lenient reader gives

    m_server->setReply({ 200, R"({"ok":false,"msg":"赛季未开始"})" });
    // Without the reset the next wait would succeed at once on the first answer, and the checks
    // below would look at old data.
    seen.reset();
    Api::season(this, [&seen](Api::Result<Api::Season> season) { seen = std::move(season); });
    QTRY_VERIFY_WITH_TIMEOUT(seen.has_value(), 10000);
    QVERIFY(!seen->ok());
    QCOMPARE(seen->error(), u"赛季未开始"_s);
}

void EndpointsTest::healthAndPingMeasureTheWait()
{
    // Status, body, content type and a delay of 300 ms. The reply serves both requests, so each of
    // them has to wait that long.
    m_server->setReply({ 200, "{}", "application/json", 300 });
    std::optional<std::tuple<bool, QString, qint64>> health;
    std::optional<qint64> ping;
    Api::health(this, [&health](bool ok, QString text, qint64 ms) { health = { ok, text, ms }; });
    Api::ping(this, [&ping](qint64 ms) { ping = ms; });
    // Either completion may come first, so the wait ends only when both values are there.
    QTRY_VERIFY_WITH_TIMEOUT(health && ping, 10000);
    QCOMPARE(std::get<0>(*health), true);
    // The text does not come from the answer, which is an empty object.
    QCOMPARE(std::get<1>(*health), u"连接成功"_s);
    // Only lower bounds: the server waited 300 ms before answering.
    QVERIFY(std::get<2>(*health) >= 300);
    QVERIFY(*ping >= 300);
}

void EndpointsTest::healthAndPingWhenRefused()
{
    // Listening on port 0 lets the system choose a free port. After close() nobody listens there,
    // so a connection to it is refused.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    Api::setBaseForTesting(u"http://127.0.0.1:%1"_s.arg(probe.serverPort()));
    // Closed only after serverPort() was read, because a closed server reports port 0.
    probe.close();
    std::optional<std::tuple<bool, QString, qint64>> health;
    std::optional<qint64> ping;
    Api::health(this, [&health](bool ok, QString text, qint64 ms) { health = { ok, text, ms }; });
    Api::ping(this, [&ping](qint64 ms) { ping = ms; });
    QTRY_VERIFY_WITH_TIMEOUT(health && ping, 10000);
    QCOMPARE(std::get<0>(*health), false);
    QCOMPARE(std::get<1>(*health), u"网络错误：Connection refused"_s);
    // A refusal on loopback may take less than a millisecond, so 0 is a valid duration. ping has
    // no success flag and delivers a duration here as well.
    QVERIFY(std::get<2>(*health) >= 0);
    QVERIFY(*ping >= 0);
}

void EndpointsTest::integrity_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text");
    // Without a verdict the check counts as passed, and the missing message reads as an empty
    // text.
    QTest::newRow("neither ok nor message") << QByteArray("{}") << true << QString();
    // The outer ok only says that the request worked. The inner one is the verdict, and its false
    // is delivered together with the message.
    QTest::newRow("ok false inside data")
        << QByteArray(R"({"ok":true,"data":{"ok":false,"message":"签名不符"}})") << false
        << u"签名不符"_s;
    QTest::newRow("ok 0 inside data") << QByteArray(R"({"data":{"ok":0}})") << false << QString();
    QTest::newRow("ok 1 with message")
        << QByteArray(R"({"ok":1,"message":"完整"})") << true << u"完整"_s;
    // Only 0 and 1 are taken as numeric booleans. A 2 is ignored like a missing ok, so the result
    // is true.
    QTest::newRow("ok 2 is no boolean") << QByteArray(R"({"data":{"ok":2}})") << true << QString();
    QTest::newRow("ok as text is no boolean") << QByteArray(R"({"ok":"no"})") << true << QString();
    QTest::newRow("message as number") << QByteArray(R"({"message":12})") << true << u"12"_s;
    // At the top level ok false makes the request itself fail. The completion has no separate
    // error argument, so the error text arrives where the message would.
    QTest::newRow("top-level ok false is an error")
        << QByteArray(R"({"ok":false,"msg":"校验失败"})") << false << u"校验失败"_s;
    // Valid JSON, but not an object, which is treated the same as unreadable text.
    QTest::newRow("bad format") << QByteArray("[]") << false << u"服务器返回格式不对"_s;
}

void EndpointsTest::integrity()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, ok);
    QFETCH(QString, text);
    m_server->setReply({ 200, answer });
    std::optional<std::pair<bool, QString>> seen;
    Api::integrity(this, [&seen](bool passed, QString message) { seen = { passed, message }; });
    QTRY_VERIFY_WITH_TIMEOUT(seen.has_value(), 10000);
    QCOMPARE(seen->first, ok);
    QCOMPARE(seen->second, text);
}

// An empty pair of braces becomes an empty std::function. Calling one throws, so each endpoint has
// to test its completion before using it, on every path that an answer can take.
void EndpointsTest::emptyCompletionsAreAllowed()
{
    AuthStore::setToken(u"t"_s);
    Api::adminLog(this, {});
    Api::refreshProfile(this, {});
    Api::buy(this, u"hat"_s, {});
    Api::board(this, {});
    Api::roomCreate(this, {});
    Api::health(this, {});
    Api::ping(this, {});
    Api::integrity(this, {});
    Api::login(this, u"mimi"_s, u"pw"_s, {});
    // One request for each of the nine calls above. This shows only that they arrived; their
    // answers may still be on the way.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requests().size(), 9, 10000);
    // A last answered request lets every earlier answer be handled first.
    auto last = std::make_shared<Captured>();
    Api::request(this, u"GET"_s, u"/api/last"_s, std::nullopt, capture(last));
    QTRY_COMPARE_WITH_TIMEOUT(last->calls, 1, 10000);
}

// Provides a main() with a QCoreApplication, enough for the event loop and the network without any
// GUI. The moc file is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(EndpointsTest)
#include "tst_endpoints.moc"
