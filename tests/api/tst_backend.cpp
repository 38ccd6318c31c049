// End to end against the real backend stand-in (xingwan-server) when it has been built:
// a member signs in, the session survives a second process, the profile and the chat work
// with the stored token, and signing out ends the session on the backend too.
#include "apitestsupport.h"
#include "remotemember.h"
#include "standin.h"
#include <api/api.h>
#include <api/authstore.h>

#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

// Drives the asynchronous client calls against one running server and checks both the local
// sign-in state and the backend's view of it. The tests share that server and one member, and the
// store is cleared before each test, so every test signs in for itself. Callbacks fill an optional
// while the test runs the event loop, so an optional still empty at the end means a timeout, not a
// refusal.
class BackendTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void wrongPasswordIsRefused();
    void loginRoundTrip();
    void logoutEndsTheToken();
    void signOutEndsTheSessionWithoutWaiting();

private:
    std::optional<Api::Result<void>> login(const QString& pwd);

    std::unique_ptr<StandIn> m_server;
    const QString m_member = u"mimi"_s;
    const QString m_password = u"喵喵 pass-123"_s;
};

void BackendTest::initTestCase()
{
    // Has to come before any use of AuthStore, because init() clears the store ahead of each test.
    useIsolatedStores();
    if (!StandIn::available())
        QSKIP("the backend stand-in is not built");
    m_server = std::make_unique<StandIn>();
    // An empty string means success here; otherwise QCOMPARE prints the returned text.
    QCOMPARE(m_server->addMember(m_member, m_password, u"咪咪"_s), QString());
    QCOMPARE(m_server->start(), QString());
    Api::setBaseForTesting(m_server->base());
}

void BackendTest::init() { AuthStore::clear(); }

// Returns nullopt when no answer came within 20 seconds, so callers can tell silence from a
// refused login.
std::optional<Api::Result<void>> BackendTest::login(const QString& pwd)
{
    std::optional<Api::Result<void>> seen;
    Api::login(this, m_member, pwd, [&seen](Api::Result<void> result) { seen = result; });
    if (!QTest::qWaitFor([&seen] { return seen.has_value(); }, 20000))
        return std::nullopt;
    return seen;
}

void BackendTest::wrongPasswordIsRefused()
{
    const auto seen = login(u"wrong"_s);
    QVERIFY(seen);
    QVERIFY(!seen->ok());
    QVERIFY(!seen->error().isEmpty());
    QVERIFY(!AuthStore::loggedIn());
}

void BackendTest::loginRoundTrip()
{
    const auto seen = login(m_password);
    QVERIFY(seen);
    QVERIFY2(seen->ok(), qPrintable(seen->ok() ? QString() : seen->error()));
    QVERIFY(AuthStore::loggedIn());
    QCOMPARE(::currentAccountName(), m_member);

    // What a restarted client finds.
    QProcess probe;
    // A separate process shares no memory with this one, so exit code 0 has to come from what it
    // finds outside. An unset variable leaves no program to start and fails the wait below.
    probe.start(
        qEnvironmentVariable("KL_AUTHSTORE_PROBE"), { u"check"_s, *AuthStore::token(), m_member });
    QVERIFY(probe.waitForFinished(60000));
    QCOMPARE(probe.exitCode(), 0);

    // The stored token opens the member's own calls.
    std::optional<std::optional<Account>> profile;
    // The outer optional says the callback ran, the inner one whether it brought an account.
    Api::refreshProfile(this, [&profile](std::optional<Account> account) { profile = account; });
    QTRY_VERIFY_WITH_TIMEOUT(profile.has_value(), 20000);
    QVERIFY(profile->has_value());
    QCOMPARE((*profile)->name(), m_member);

    std::optional<bool> sent;
    Api::sendChat(
        this, u"你好，星湾 🐱"_s, [&sent](Api::Result<void> result) { sent = result.ok(); });
    QTRY_VERIFY_WITH_TIMEOUT(sent.has_value(), 20000);
    QVERIFY(*sent);
    std::optional<QStringList> texts;
    Api::chat(this, 80, [&texts](Api::Result<QList<Api::ChatMessage>> messages) {
        QStringList all;
        for (const Api::ChatMessage& message : messages.value())
            all.append(message.text);
        texts = all;
    });
    QTRY_VERIFY_WITH_TIMEOUT(texts.has_value(), 20000);
    QVERIFY(texts->contains(u"你好，星湾 🐱"_s));
}

void BackendTest::logoutEndsTheToken()
{
    // value_or turns a timeout into a failed result, so both cases fail this one check.
    QVERIFY(login(m_password).value_or(Api::Result<void>::failure({})).ok());
    RemoteMember copy(m_server->base()); // the same token on another machine
    copy.setToken(*AuthStore::token());
    copy.call("GET", u"/api/me"_s);
    // This 200 is the baseline: it shows the 401 below comes from the logout, not from a bad
    // token.
    QCOMPARE(copy.lastStatus(), 200);

    std::optional<Api::Result<void>> first;
    Api::logout(this, [&first](Api::Result<void> result) { first = result; });
    QTRY_VERIFY_WITH_TIMEOUT(first.has_value(), 20000);
    QVERIFY(first->ok());
    const QJsonObject after = copy.call("GET", u"/api/me"_s);
    QCOMPARE(copy.lastStatus(), 401);
    QCOMPARE(after.value("msg"_L1).toString(), u"请先登录"_s);

    // The ended token cannot end anything again.
    std::optional<Api::Result<void>> again;
    Api::logout(this, [&again](Api::Result<void> result) { again = result; });
    QTRY_VERIFY_WITH_TIMEOUT(again.has_value(), 20000);
    QVERIFY(!again->ok());
    QCOMPARE(again->error(), u"请先登录"_s);
}

void BackendTest::signOutEndsTheSessionWithoutWaiting()
{
    QVERIFY(login(m_password).value_or(Api::Result<void>::failure({})).ok());
    RemoteMember copy(m_server->base());
    // The token must be copied before signOut(), which empties the store at once.
    copy.setToken(*AuthStore::token());

    Api::signOut();
    // Signed out here at once, before the backend has answered.
    QVERIFY(!AuthStore::loggedIn());
    QVERIFY(!AuthStore::account());
    // The event loop has not run since signOut(), so the request still counts as open.
    QVERIFY(Api::requestsInFlightForTesting() > 0);

    // signOut() takes no callback, so the count is what tells when it is finished. Asking /api/me
    // earlier could overtake the sign-out.
    QTRY_COMPARE_WITH_TIMEOUT(Api::requestsInFlightForTesting(), 0, 20000);
    copy.call("GET", u"/api/me"_s);
    QCOMPARE(copy.lastStatus(), 401);
}

QTEST_GUILESS_MAIN(BackendTest)
#include "tst_backend.moc"
