// Signing in and refreshing the profile against a loopback server, and the device
// fingerprint.
#include "apitestsupport.h"
#include "testserver.h"
#include <api/api.h>
#include <api/authstore.h>

#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Runs Api::login and Api::refreshProfile against a TestServer and checks three things: what the
// callback receives, what AuthStore holds afterwards and which request was sent. init() gives
// every test, and every data row, a new server and a cleared store, so no row sees another's
// token. Callbacks write into a shared LoginSeen or RefreshSeen, and the tests poll its call count
// before reading the rest. The fingerprint test works on plain values, and the last test looks at
// the store from a second process.
const QString noToken = u"登录失败：服务器没有返回 token"_s;

// The other fields mean something only once calls is 1; until then they hold their defaults, which
// look like a failure without an error text.
struct LoginSeen {
    int calls = 0;
    bool ok = false;
    std::optional<QString> error;
};

// An empty account is both the starting value and the result of a failed refresh, so calls has to
// be checked first.
struct RefreshSeen {
    int calls = 0;
    std::optional<Account> account;
};

} // namespace

class SessionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    void loginOutcome_data();
    void loginOutcome();
    void loginBody();
    void refresh_data();
    void refresh();
    void refreshWithoutTokenAnswersAtOnce();
    void staleRefreshWritesNothing_data();
    void staleRefreshWritesNothing();
    void deviceFingerprint();
    void loginSurvivesARestart();

private:
    std::shared_ptr<LoginSeen> login(const QString& acc, const QString& pwd);

    std::unique_ptr<TestServer> m_server;
    const Account m_before { u"before"_s };
};

// Runs once before the first init(), so the AuthStore::clear() there already works on the isolated
// stores.
void SessionTest::initTestCase() { useIsolatedStores(); }

void SessionTest::init()
{
    m_server = std::make_unique<TestServer>();
    QVERIFY(m_server->listen());
    // Set again each time because the server has just been replaced and the old base belonged to
    // the previous one.
    Api::setBaseForTesting(m_server->base());
    AuthStore::clear();
}

// Starts a sign-in and returns at once; the caller waits on calls. The callback holds its own
// reference to the record, so an answer that comes after a timed-out test has returned still has
// somewhere to write.
std::shared_ptr<LoginSeen> SessionTest::login(const QString& acc, const QString& pwd)
{
    auto seen = std::make_shared<LoginSeen>();
    Api::login(this, acc, pwd, [seen](Api::Result<void> result) {
        ++seen->calls;
        seen->ok = result.ok();
        // The error is read only from a failed result; on success the optional stays empty, which
        // loginOutcome checks against ok.
        seen->error = result ? std::nullopt : std::optional(result.error());
    });
    return seen;
}

void SessionTest::loginOutcome_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("storedToken"); // the token afterwards
    QTest::addColumn<QString>("cachedName"); // the cached account's name afterwards

    QTest::newRow("top level") << QByteArray(
        R"({"ok":true,"token":"t1","account":{"acc":"mimi","coin":5}})")
                               << true << QString() << u"t1"_s << u"mimi"_s;
    QTest::newRow("inside data") << QByteArray(
        R"({"ok":true,"data":{"token":"t1","account":{"acc":"mimi"}}})")
                                 << true << QString() << u"t1"_s << u"mimi"_s;
    QTest::newRow("empty token") << QByteArray(R"({"token":"","account":{"acc":"mimi"}})") << false
                                 << noToken << u"old"_s << u"before"_s;
    // A number is not converted to text here: the sign-in fails and the old token stays.
    QTest::newRow("token not a text") << QByteArray(R"({"token":123,"account":{"acc":"mimi"}})")
                                      << false << noToken << u"old"_s << u"before"_s;
    QTest::newRow("no account") << QByteArray(R"({"token":"t1"})") << false << noToken << u"old"_s
                                << u"before"_s;
    QTest::newRow("account not an object") << QByteArray(R"({"token":"t1","account":"mimi"})")
                                           << false << noToken << u"old"_s << u"before"_s;
    // The coin sent as text makes the account unreadable, yet the sign-in succeeds: t1 is stored
    // while the cached account remains "before". An account that is no object at all, as in the
    // row above, fails the whole sign-in.
    QTest::newRow("unreadable account keeps the cache")
        << QByteArray(R"({"token":"t1","account":{"acc":"mimi","coin":"5"}})") << true << QString()
        << u"t1"_s << u"before"_s;
    QTest::newRow("ok false") << QByteArray(R"({"ok":false,"msg":"密码错误"})") << false
                              << u"密码错误"_s << u"old"_s << u"before"_s;
    QTest::newRow("not JSON") << QByteArray("<html>502</html>") << false << u"服务器返回格式不对"_s
                              << u"old"_s << u"before"_s;
}

void SessionTest::loginOutcome()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    QFETCH(QString, storedToken);
    QFETCH(QString, cachedName);
    // An earlier token and account are stored first, so that the failing rows can show both were
    // left untouched.
    AuthStore::setToken(u"old"_s);
    AuthStore::setAccount(m_before);
    m_server->setReply({ 200, answer });

    const auto seen = login(u"mimi"_s, u"pw"_s);
    QTRY_COMPARE_WITH_TIMEOUT(seen->calls, 1, 10000);
    QCOMPARE(seen->ok, ok);
    QCOMPARE(seen->error.has_value(), !ok);
    if (seen->error)
        QCOMPARE(*seen->error, error);

    AuthStore::reloadForTesting(); // what a new process would find
    // Compared as an optional, so a missing token differs from an empty one.
    QCOMPARE(AuthStore::token(), std::optional(storedToken));
    QCOMPARE(::currentAccountName(), cachedName);
}

void SessionTest::loginBody()
{
    AuthStore::setToken(u"old"_s);
    // The ampersand, space, quotes and non-ASCII character would come out changed if the body were
    // form-encoded or badly escaped.
    const QString password = u"p&w \"猫\""_s;
    const auto seen = login(u"mimi"_s, password);
    // Only the request matters here: no reply is chosen and the outcome is not checked.
    QTRY_COMPARE_WITH_TIMEOUT(seen->calls, 1, 10000);
    QCOMPARE(m_server->requests().size(), 1);
    const RecordedRequest& sent = m_server->requests().first();
    QCOMPARE(sent.method, QByteArray("POST"));
    QCOMPARE(sent.target, QByteArray("/api/login"));
    QCOMPARE(sent.header("Authorization"), QByteArray("Bearer old"));
    const QJsonObject body = QJsonDocument::fromJson(sent.body).object();
    // Name and password are each sent under two keys. Whole objects are compared, so an extra
    // field fails the test just as a missing one does.
    const QJsonObject expected {
        { "acc"_L1, u"mimi"_s },
        { "pwd"_L1, password },
        { "account"_L1, u"mimi"_s },
        { "password"_L1, password },
        { "deviceFingerprint"_L1, Api::deviceId() },
    };
    QCOMPARE(body, expected);
}

void SessionTest::refresh_data()
{
    QTest::addColumn<QString>("token"); // null: an empty token is stored
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("returnedName"); // null: no account returned
    QTest::addColumn<QString>("cachedName");

    // The coin is 2^53 + 1, which a double cannot hold exactly. The row checks only the names, so
    // it shows that such a value does not make the account unreadable.
    QTest::newRow("account replaces the cache")
        << u"t"_s << QByteArray(R"({"account":{"acc":"new","coin":9007199254740993}})") << u"new"_s
        << u"new"_s;
    // With no "acc" present, the name is taken from the "account" key inside the account object.
    QTest::newRow("inside data") << u"t"_s
                                 << QByteArray(
                                        R"({"ok":true,"data":{"account":{"account":"new2"}}})")
                                 << u"new2"_s << u"new2"_s;
    QTest::newRow("empty token still asks")
        << QString() << QByteArray(R"({"account":{"acc":"new"}})") << u"new"_s << u"new"_s;
    QTest::newRow("no account") << u"t"_s << QByteArray(R"({"ok":true})") << QString()
                                << u"before"_s;
    QTest::newRow("unreadable account")
        << u"t"_s << QByteArray(R"({"account":{"nick":7}})") << QString() << u"before"_s;
    QTest::newRow("account not an object")
        << u"t"_s << QByteArray(R"({"account":[{"acc":"x"}]})") << QString() << u"before"_s;
    QTest::newRow("ok false") << u"t"_s << QByteArray(R"({"ok":false,"msg":"登录已过期"})")
                              << QString() << u"before"_s;
    QTest::newRow("not JSON") << u"t"_s << QByteArray("oops") << QString() << u"before"_s;
}

void SessionTest::refresh()
{
    QFETCH(QString, token);
    QFETCH(QByteArray, answer);
    QFETCH(QString, returnedName);
    QFETCH(QString, cachedName);
    // A null column stores an empty token, which is not the same as storing none: the request
    // still goes out, but without an Authorization header, as checked at the end.
    AuthStore::setToken(token.isNull() ? QString() : token);
    AuthStore::setAccount(m_before);
    m_server->setReply({ 200, answer });

    auto seen = std::make_shared<RefreshSeen>();
    Api::refreshProfile(this, [seen](std::optional<Account> account) {
        ++seen->calls;
        seen->account = std::move(account);
    });
    // With a token stored, the callback must not run inside the call itself; without one it does,
    // see refreshWithoutTokenAnswersAtOnce.
    QCOMPARE(seen->calls, 0);
    QTRY_COMPARE_WITH_TIMEOUT(seen->calls, 1, 10000);
    QCOMPARE(seen->account.has_value(), !returnedName.isNull());
    if (seen->account)
        QCOMPARE(seen->account->name(), returnedName);
    QCOMPARE(::currentAccountName(), cachedName);
    // A failed refresh never signs out.
    QCOMPARE(AuthStore::token(), std::optional(token.isNull() ? QString() : token));

    QCOMPARE(m_server->requests().size(), 1);
    const RecordedRequest& sent = m_server->requests().first();
    QCOMPARE(sent.method, QByteArray("GET"));
    QCOMPARE(sent.target, QByteArray("/api/me"));
    QVERIFY(sent.body.isEmpty());
    QCOMPARE(sent.hasHeader("Authorization"), !token.isNull());
}

void SessionTest::refreshWithoutTokenAnswersAtOnce()
{
    AuthStore::setAccount(m_before);
    int calls = 0;
    bool hadAccount = true;
    // The locals can be captured by reference because the answer comes before refreshProfile
    // returns, which the check of calls right below confirms. hadAccount starts as true, so false
    // can only come from the callback.
    Api::refreshProfile(this, [&](std::optional<Account> account) {
        ++calls;
        hadAccount = account.has_value();
    });
    QCOMPARE(calls, 1);
    QVERIFY(!hadAccount);
    QCOMPARE(::currentAccountName(), u"before"_s);

    // Nothing reached the server: the next request is the first it sees.
    auto after = std::make_shared<Captured>();
    Api::request(this, u"GET"_s, u"/api/x"_s, std::nullopt, capture(after));
    QTRY_COMPARE_WITH_TIMEOUT(after->calls, 1, 10000);
    QCOMPARE(m_server->requests().size(), 1);
    QCOMPARE(m_server->requests().first().target, QByteArray("/api/x"));
}

void SessionTest::staleRefreshWritesNothing_data()
{
    QTest::addColumn<bool>("signInAnother"); // false: signed out only
    QTest::newRow("signed out meanwhile") << false;
    QTest::newRow("another member signed in meanwhile") << true;
}

// The profile answer arrives after the member it was asked for has gone: it must not bring
// that member's profile back into the cache.
void SessionTest::staleRefreshWritesNothing()
{
    QFETCH(bool, signInAnother);
    AuthStore::setToken(u"tok-old"_s);
    AuthStore::setAccount(m_before);
    // The delay leaves time to change the store between the arrival of the request and its answer.
    m_server->setReply({ .body = R"({"account":{"acc":"old-member","coin":5}})", .delayMs = 100 });
    auto seen = std::make_shared<RefreshSeen>();
    Api::refreshProfile(this, [seen](std::optional<Account> account) {
        ++seen->calls;
        seen->account = std::move(account);
    });
    // The request must have reached the server before the store is cleared; otherwise the refresh
    // might not yet have been sent for the old member.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requests().size(), 1, 10000);
    AuthStore::clear();
    // Checking merely that some token is stored when the answer arrives would pass the signed-out
    // row but fail this one.
    if (signInAnother) {
        AuthStore::setToken(u"tok-new"_s);
        AuthStore::setAccount(Account { u"new-member"_s });
    }
    QTRY_COMPARE_WITH_TIMEOUT(seen->calls, 1, 10000);
    // The callback still runs once, but without the account the server sent.
    QVERIFY(!seen->account);
    if (signInAnother)
        QCOMPARE(::currentAccountName(), u"new-member"_s);
    else
        QVERIFY(!AuthStore::account());
}

void SessionTest::deviceFingerprint()
{
    // The shape is a version 5 UUID in upper case: the 5 is the version digit and 8, 9, A or B the
    // variant. Four characters of prefix and 36 of UUID give the 40 checked below.
    static const QRegularExpression shape(
        u"^ios-[0-9A-F]{8}-[0-9A-F]{4}-5[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$"_s);
    const QByteArray machine = "0123456789abcdef0123456789abcdef";
    const QString id = Api::deviceIdFromMachineId(machine);
    QVERIFY2(shape.match(id).hasMatch(), qPrintable(id));
    QCOMPARE(id.size(), 40);
    QCOMPARE(Api::deviceIdFromMachineId(machine), id); // stable
    QVERIFY(Api::deviceIdFromMachineId("another machine") != id);
    // The machine id itself must not show in the result. Case is ignored because the input is
    // lower case and the fingerprint upper case.
    QVERIFY(!id.contains(QString::fromLatin1(machine), Qt::CaseInsensitive));
    QCOMPARE(Api::deviceIdFromMachineId({}), u"ios-unknown"_s);

    const QString here = Api::deviceId();
    QCOMPARE(here, Api::deviceIdFromMachineId(QSysInfo::machineUniqueId()));
    // A machine without a readable id gives the fixed text, so both forms are accepted here.
    QVERIFY(here == u"ios-unknown"_s || shape.match(here).hasMatch());
}

void SessionTest::loginSurvivesARestart()
{
    m_server->setReply({ 200,
        R"({"ok":true,"data":{"token":"persisted-token","account":{"acc":"mimi","nick":"咪咪"}}})" });
    const auto seen = login(u"mimi"_s, u"pw"_s);
    QTRY_COMPARE_WITH_TIMEOUT(seen->calls, 1, 10000);
    QVERIFY(seen->ok);

    // A second process finds the token and the account.
    QProcess probe;
    // The environment variable names the probe program; if it is unset, nothing starts and the
    // wait below fails. The expected token and account name are passed as arguments, and exit code
    // 0 is taken as a match.
    probe.start(qEnvironmentVariable("KL_AUTHSTORE_PROBE"),
        { u"check"_s, u"persisted-token"_s, u"mimi"_s });
    QVERIFY(probe.waitForFinished(60000));
    QCOMPARE(probe.exitCode(), 0);
}

QTEST_GUILESS_MAIN(SessionTest)
#include "tst_session.moc"
