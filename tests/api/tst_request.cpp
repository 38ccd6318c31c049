// The request layer against a real HTTP server on loopback.
#include "apitestsupport.h"
#include "testserver.h"
#include <api/api.h>
#include <api/authstore.h>
#include <api/networkrequest.h>
#include <api/wire.h>

#include <QDir>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Accepts TLS with a self-signed certificate the client must refuse.
class TlsServer : public QTcpServer {
public:
    // Both have to be set before listen(), because they are copied into every socket as its
    // connection comes in.
    QSslCertificate certificate;
    QSslKey key;

protected:
    // QTcpServer passes the bare descriptor here. The override replaces the plain QTcpSocket it
    // would otherwise create with one that speaks TLS.
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QSslSocket(this);
        // If the descriptor cannot be adopted, the socket is deleted at once instead of staying
        // with the server as its child.
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        // Certificate and key go in before the encryption starts, since the handshake has to
        // present them.
        socket->setLocalCertificate(certificate);
        socket->setPrivateKey(key);
        socket->startServerEncryption();
        // The default implementation would queue the connection itself; an override has to do it
        // for the server to know about the socket.
        addPendingConnection(socket);
    }
};

// None leaves the store as init() cleared it, and Empty stores an empty text. The two are kept
// apart because both must lead to a request without an Authorization header.
enum class Token { None, Empty, Set };

} // namespace

// Makes Token usable as a data column. It stands outside the unnamed namespace because the macro
// specializes a Qt template, which has to happen at global scope.
Q_DECLARE_METATYPE(Token)

class RequestTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void wireForm_data();
    void wireForm();
    void tokenIsReadWhenTheRequestIsBuilt();
    void envelopeWhateverTheStatus_data();
    void envelopeWhateverTheStatus();
    void invalidAddressFailsAtOnce_data();
    void invalidAddressFailsAtOnce();
    void completionsArriveOnceInAnswerOrder();
    void redirectsStayOnTheBackend();
    void refusedConnection();
    void idleTimeoutReportsATimeout();
    void tricklingAnswerIsNotIdle();
    void defaultIdleTimeoutIs15Seconds();
    void tlsFailure();

private:
    std::shared_ptr<Captured> send(
        const QString& method, const QString& path, std::optional<QJsonObject> body = std::nullopt);

    std::unique_ptr<TestServer> m_server;
};

void RequestTest::initTestCase()
{
    useIsolatedStores();
    // The credential store has its own tests; here the token only has to be there.
    AuthStore::setCredentialStoreEnabledForTesting(false);
}

void RequestTest::init()
{
    m_server = std::make_unique<TestServer>();
    QVERIFY(m_server->listen());
    Api::setBaseForTesting(m_server->base());
    // Back to the default limit, since the timeout tests leave a shorter one in force.
    Api::setTimeoutForTesting(std::nullopt);
    AuthStore::clear();
}

// Runs after every row, also when the row failed, so no server outlives its test.
void RequestTest::cleanup() { m_server.reset(); }

// Starts a request and returns its record at once. Callers normally wait until calls is 1; only
// for an invalid address has the completion already run on return. The record is shared, so it
// stays valid for a completion that arrives late.
std::shared_ptr<Captured> RequestTest::send(
    const QString& method, const QString& path, std::optional<QJsonObject> body)
{
    auto seen = std::make_shared<Captured>();
    Api::request(this, method, path, std::move(body), capture(seen));
    return seen;
}

void RequestTest::wireForm_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body"); // empty: no body
    QTest::addColumn<Token>("token");

    QTest::newRow("GET with its query, no token")
        << u"GET"_s << u"/api/admin/logs?limit=40"_s << QByteArray() << Token::None;
    QTest::newRow("GET with token") << u"GET"_s << u"/api/me"_s << QByteArray() << Token::Set;
    QTest::newRow("empty token sends no Authorization")
        << u"GET"_s << u"/api/me"_s << QByteArray() << Token::Empty;
    QTest::newRow("POST with body and token")
        << u"POST"_s << u"/api/board"_s << QByteArray(R"({"acc":"咪咪","text":"喵 \"hi\"\n"})")
        << Token::Set;
    QTest::newRow("POST without body")
        << u"POST"_s << u"/api/rooms"_s << QByteArray() << Token::Set;
    // The path is already encoded, so it must neither be decoded nor encoded a second time, which
    // would turn %26 into %2526.
    QTest::newRow("already encoded query kept")
        << u"GET"_s << u"/api/messages?with=%E5%B0%8F&acc=a%26b"_s << QByteArray() << Token::None;
}

void RequestTest::wireForm()
{
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(Token, token);

    // The Ω is not ASCII, so the comparison below also fixes the header's encoding as UTF-8, where
    // that letter takes two bytes.
    const QString secret = u"tok-Ωmega.123"_s;
    if (token == Token::Set)
        AuthStore::setToken(secret);
    else if (token == Token::Empty)
        AuthStore::setToken(QString());

    // Stays nullopt for an empty row, because no body and an empty JSON object are different
    // requests.
    std::optional<QJsonObject> object;
    if (!body.isEmpty())
        object = QJsonDocument::fromJson(body).object();
    const auto seen = send(method, path, object);
    QTRY_COMPARE_WITH_TIMEOUT(seen->calls, 1, 10000);
    QCOMPARE(m_server->requests().size(), 1);
    const RecordedRequest& sent = m_server->requests().first();

    QCOMPARE(sent.method, method.toLatin1());
    // The target is the path with its query, byte for byte, without scheme, host or port.
    QCOMPARE(sent.target, path.toUtf8());
    QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(sent.header("User-Agent"), QByteArray("KittlaneNative-iOS"));
    // The order of the headers is part of the expected form: Content-Type, then User-Agent, then
    // Authorization if there is a token.
    QVERIFY(sent.headerIndex("Content-Type") < sent.headerIndex("User-Agent"));
    if (token == Token::Set) {
        QCOMPARE(sent.header("Authorization"), "Bearer " + secret.toUtf8());
        QVERIFY(sent.headerIndex("User-Agent") < sent.headerIndex("Authorization"));
    } else {
        QVERIFY(!sent.hasHeader("Authorization"));
    }

    if (body.isEmpty()) {
        QVERIFY(sent.body.isEmpty());
    } else {
        // Compact: no indentation or line breaks, and the same members.
        QVERIFY(!sent.body.contains('\n'));
        // Indented JSON puts a space after each colon. No text in the rows contains ": " and a
        // line break within a text is sent escaped, so a match in either check could only come
        // from formatting.
        QVERIFY(!sent.body.contains(": "));
        QCOMPARE(QJsonDocument::fromJson(sent.body).object(), *object);
    }
}

void RequestTest::tokenIsReadWhenTheRequestIsBuilt()
{
    // The 200 ms delay keeps the first request unanswered while the token changes and the second
    // one is sent.
    m_server->setReply({ 200, "{}", "application/json", 200 });
    AuthStore::setToken(u"first"_s);
    const auto one = send(u"GET"_s, u"/api/me"_s);
    AuthStore::setToken(u"second"_s);
    const auto two = send(u"GET"_s, u"/api/me"_s);
    QTRY_VERIFY_WITH_TIMEOUT(one->calls == 1 && two->calls == 1, 10000);
    QStringList seen;
    for (const RecordedRequest& sent : m_server->requests())
        seen.append(QString::fromUtf8(sent.header("Authorization")));
    // The arrival order of the two is not fixed, so the headers are sorted before comparing.
    // "Bearer second" twice would mean that the token was read too late.
    seen.sort();
    QCOMPARE(seen, (QStringList { u"Bearer first"_s, u"Bearer second"_s }));
}

void RequestTest::envelopeWhateverTheStatus_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("error"); // null: success with `result`
    QTest::addColumn<QByteArray>("result");

    QTest::newRow("500 with ok false and error")
        << 500 << QByteArray(R"({"ok":false,"error":"库存不足"})") << u"库存不足"_s << QByteArray();
    // An HTML error page gives the same fixed message as any other unreadable answer; the status
    // 502 does not appear in it.
    QTest::newRow("502 HTML page") << 502 << QByteArray("<html><h1>Bad Gateway</h1></html>")
                                   << u"服务器返回格式不对"_s << QByteArray();
    QTest::newRow("200 empty body")
        << 200 << QByteArray() << u"服务器返回格式不对"_s << QByteArray();
    QTest::newRow("200 empty array")
        << 200 << QByteArray("[]") << u"服务器返回格式不对"_s << QByteArray();
    // The status does not decide the outcome: with ok true even a 401 is a success, and the object
    // within data is the result.
    QTest::newRow("401 with ok true data") << 401 << QByteArray(R"({"ok":true,"data":{"a":1}})")
                                           << QString() << QByteArray(R"({"a":1})");
    // Without a data member the whole object is delivered as the result.
    QTest::newRow("404 with a list")
        << 404 << QByteArray(R"({"list":[]})") << QString() << QByteArray(R"({"list":[]})");
    // Here 0 counts as false and the text comes from message, while other rows supply it in error
    // or msg.
    QTest::newRow("400 with message")
        << 400 << QByteArray(R"({"ok":0,"message":"参数错误"})") << u"参数错误"_s << QByteArray();
    QTest::newRow("200 data unwrapped")
        << 200 << QByteArray(R"({"ok":true,"data":{"room":{"id":"r1"}}})") << QString()
        << QByteArray(R"({"room":{"id":"r1"}})");
}

void RequestTest::envelopeWhateverTheStatus()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, error);
    QFETCH(QByteArray, result);
    m_server->setReply(
        { status, body, status == 502 ? QByteArray("text/html") : QByteArray("application/json") });
    const auto seen = send(u"GET"_s, u"/api/x"_s);
    QTRY_COMPARE_WITH_TIMEOUT(seen->calls, 1, 10000);
    // Exactly one of error and result is set, and the null error text in the row says which.
    QCOMPARE(seen->error.has_value(), !error.isNull());
    QCOMPARE(seen->result.has_value(), error.isNull());
    if (seen->error)
        QCOMPARE(*seen->error, error);
    else
        QCOMPARE(QJsonDocument(*seen->result).toJson(QJsonDocument::Compact), result);
}

// The first rows contain characters that a URL may not hold unencoded. They are refused rather
// than repaired, so callers must encode their values beforehand.
void RequestTest::invalidAddressFailsAtOnce_data()
{
    QTest::addColumn<QString>("base"); // empty: the test server
    QTest::addColumn<QString>("path");
    QTest::newRow("space") << QString() << u"/api/a b"_s;
    QTest::newRow("stray percent") << QString() << u"/api/%zz"_s;
    QTest::newRow("pipe") << QString() << u"/api/a|b"_s;
    QTest::newRow("double quote") << QString() << u"/api/\"x\""_s;
    // A path that would turn the base into user info and send the token elsewhere.
    QTest::newRow("path moving the host") << QString() << u"@evil.example/api/me"_s;
    // The base ends with the port, so appended digits would lengthen it and the rest would run
    // into the host part: 5000 followed by this path reads 50000.evil.example.
    QTest::newRow("path extending the port") << QString() << u"0.evil.example/api/me"_s;
    // Plain http itself is allowed, as the loopback test server shows, but not to another machine.
    QTest::newRow("plain http to a remote host") << u"http://example.org"_s << u"/api/me"_s;
    QTest::newRow("unknown scheme") << u"ftp://127.0.0.1"_s << u"/api/me"_s;
    // The base has to be an origin only: scheme, host and port without a path of its own.
    QTest::newRow("base with a path") << u"https://example.org/x"_s << u"/api/me"_s;
}

void RequestTest::invalidAddressFailsAtOnce()
{
    QFETCH(QString, base);
    QFETCH(QString, path);
    // With a token set, a request sent in spite of the invalid address would have carried it.
    AuthStore::setToken(u"secret"_s);
    if (!base.isEmpty())
        Api::setBaseForTesting(base);
    const auto seen = send(u"GET"_s, path);
    // Synchronously, on the calling thread, before request() returned.
    QCOMPARE(seen->calls, 1);
    QVERIFY(!seen->result);
    QCOMPARE(seen->error, std::optional(u"接口地址无效"_s));

    // A valid request afterwards is the only one the server ever sees.
    Api::setBaseForTesting(m_server->base());
    const auto after = send(u"GET"_s, u"/api/ok"_s);
    QTRY_COMPARE_WITH_TIMEOUT(after->calls, 1, 10000);
    QCOMPARE(m_server->requests().size(), 1);
    QCOMPARE(m_server->requests().first().target, QByteArray("/api/ok"));
    // Checked again after the event loop has run, so a second, delayed report of the same failure
    // would show.
    QCOMPARE(seen->calls, 1);
}

void RequestTest::completionsArriveOnceInAnswerOrder()
{
    // Both replies come from one handler: a target ending in "slow" is answered after 400 ms, any
    // other at once.
    m_server->setHandler([](const RecordedRequest& sent) {
        const bool slow = sent.target.endsWith("slow");
        return CannedReply { 200, slow ? R"({"n":"slow"})" : R"({"n":"fast"})", "application/json",
            slow ? 400 : 0 };
    });
    QStringList order;
    // Reads the result without testing it first, which relies on the handler above answering with
    // an object that holds no ok false.
    const auto record = [&order](const Api::Result<QJsonObject>& result) {
        order.append(result->value("n"_L1).toString());
    };
    auto slow = std::make_shared<Captured>();
    auto fast = std::make_shared<Captured>();
    // The record is captured by copy of its shared pointer, while order and record belong to this
    // function. The wait below lasts until both completions have used them.
    Api::request(this, u"GET"_s, u"/api/slow"_s, std::nullopt, [&, slow](auto r) {
        capture(slow)(r);
        record(r);
    });
    Api::request(this, u"GET"_s, u"/api/fast"_s, std::nullopt, [&, fast](auto r) {
        capture(fast)(r);
        record(r);
    });
    // Never inside request() itself.
    QCOMPARE(slow->calls + fast->calls, 0);
    QTRY_COMPARE_WITH_TIMEOUT(order.size(), 2, 10000);
    // The slow request was started first but finishes last: completions follow the answers, not
    // the calls.
    QCOMPARE(order, (QStringList { u"fast"_s, u"slow"_s }));

    // One more round trip lets any stray second call surface.
    const auto last = send(u"GET"_s, u"/api/fast"_s);
    QTRY_COMPARE_WITH_TIMEOUT(last->calls, 1, 10000);
    QCOMPARE(slow->calls, 1);
    QCOMPARE(fast->calls, 1);
    // The answers are transferred on another thread, yet the completions have to run on the main
    // one, where callers can use their objects directly.
    QVERIFY(slow->onMainThread && fast->onMainThread && last->onMainThread);
}

void RequestTest::redirectsStayOnTheBackend()
{
    TestServer elsewhere;
    QVERIFY(elsewhere.listen());
    // The first redirect uses a relative Location and stays on this server. The second names the
    // full address of the other server, which differs only in its port but is a different origin
    // all the same.
    m_server->setHandler([&elsewhere](const RecordedRequest& sent) {
        if (sent.target == "/api/moved")
            return CannedReply { 302, "", "text/plain", 0, false, 0,
                { { "Location", "/api/here" } } };
        if (sent.target == "/api/away")
            return CannedReply { 302, "", "text/plain", 0, false, 0,
                { { "Location", (elsewhere.base() + u"/api/here"_s).toUtf8() } } };
        return CannedReply { 200, R"({"at":"backend"})" };
    });
    AuthStore::setToken(u"secret"_s);

    const auto same = send(u"GET"_s, u"/api/moved"_s);
    QTRY_COMPARE_WITH_TIMEOUT(same->calls, 1, 10000);
    QCOMPARE(Api::string(same->result, u"at"_s), u"backend"_s);

    // Another origin would receive the bearer token: the request fails instead.
    const auto away = send(u"GET"_s, u"/api/away"_s);
    QTRY_COMPARE_WITH_TIMEOUT(away->calls, 1, 10000);
    QVERIFY(!away->result);
    // Only the client's own prefix is compared, as the wording after it comes from the network
    // library.
    QVERIFY(away->error && away->error->startsWith(u"网络错误："_s));
    // The failed completion alone would not show that nothing was sent, so the other server's
    // record is checked as well.
    QVERIFY(elsewhere.requests().isEmpty());
}

void RequestTest::refusedConnection()
{
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    // The port is read first, because it is 0 once the server is closed. With nobody listening
    // there, the connection is refused.
    probe.close();
    Api::setBaseForTesting(u"http://127.0.0.1:%1"_s.arg(port));

    const auto seen = send(u"GET"_s, u"/api/health"_s);
    // A network failure is reported later through the event loop, even if the refusal is
    // immediate. Only an invalid address completes within the call.
    QCOMPARE(seen->calls, 0);
    QTRY_COMPARE_WITH_TIMEOUT(seen->calls, 1, 10000);
    QVERIFY(!seen->result);
    QCOMPARE(seen->error, std::optional(u"网络错误：Connection refused"_s));
    QVERIFY(seen->onMainThread);
}

void RequestTest::idleTimeoutReportsATimeout()
{
    // Stands in for the 15 second default to keep the test short, and init() restores the default
    // for the next test.
    Api::setTimeoutForTesting(300ms);
    m_server->setReply({ 200, "{}", "application/json", 0, true });
    const auto seen = send(u"GET"_s, u"/api/chat?limit=80"_s);
    QTRY_COMPARE_WITH_TIMEOUT(seen->calls, 1, 15000);
    QVERIFY(!seen->result);
    QCOMPARE(seen->error, std::optional(u"网络错误：请求超时"_s));
    QCOMPARE(m_server->requests().size(), 1); // sent once, never retried
}

void RequestTest::tricklingAnswerIsNotIdle()
{
    // 16 bytes, one every 150 ms: far longer than the 1 s limit in all, never idle for it.
    Api::setTimeoutForTesting(1000ms);
    CannedReply slow { 200, R"({"a":"xxxxxxxx"})" };
    // At 16 bytes the answer takes about 2400 ms. Each byte restarts the 1000 ms limit after only
    // 150 ms, so a limit on the total time would fail here while an idle limit does not.
    slow.trickleMs = 150;
    m_server->setReply(slow);
    const auto seen = send(u"GET"_s, u"/api/x"_s);
    QTRY_COMPARE_WITH_TIMEOUT(seen->calls, 1, 20000);
    QCOMPARE(seen->error, std::nullopt);
    QCOMPARE(Api::string(seen->result, u"a"_s), u"xxxxxxxx"_s);
}

void RequestTest::defaultIdleTimeoutIs15Seconds()
{
    // The constant, the value in force without an override, and the timeout of a request that was
    // actually built are checked separately, because each could change without the others.
    QCOMPARE(Api::defaultTimeout, 15000ms);
    Api::setTimeoutForTesting(std::nullopt);
    QCOMPARE(Api::timeout(), 15000ms);
    const QNetworkRequest built
        = Api::makeNetworkRequest(QUrl(u"http://127.0.0.1/api/me"_s), std::nullopt);
    QCOMPARE(built.transferTimeout(), 15000);
}

void RequestTest::tlsFailure()
{
    if (!QSslSocket::supportsSsl())
        QSKIP("no TLS backend");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess openssl;
    // The certificate is made for this run and names localhost and 127.0.0.1. The host therefore
    // matches, which leaves the missing trusted issuer as the reason to refuse it.
    openssl.start(u"openssl"_s,
        { u"req"_s, u"-x509"_s, u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s, u"-keyout"_s,
            dir.filePath(u"key.pem"_s), u"-out"_s, dir.filePath(u"cert.pem"_s), u"-days"_s, u"2"_s,
            u"-subj"_s, u"/CN=localhost"_s, u"-addext"_s,
            u"subjectAltName=DNS:localhost,IP:127.0.0.1"_s });
    // A machine without the openssl tool skips the test, whereas a tool that starts but fails is
    // an error below.
    if (!openssl.waitForStarted())
        QSKIP("openssl is not installed");
    QVERIFY(openssl.waitForFinished(60000));
    QCOMPARE(openssl.exitCode(), 0);

    TlsServer tls;
    QFile certFile(dir.filePath(u"cert.pem"_s));
    QFile keyFile(dir.filePath(u"key.pem"_s));
    QVERIFY(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
    tls.certificate = QSslCertificate(&certFile);
    tls.key = QSslKey(&keyFile, QSsl::Rsa);
    // Reading an unusable file gives a null object rather than an error, so both are checked
    // before the server starts with them.
    QVERIFY(!tls.certificate.isNull() && !tls.key.isNull());
    QVERIFY(tls.listen(QHostAddress::LocalHost, 0));
    Api::setBaseForTesting(u"https://127.0.0.1:%1"_s.arg(tls.serverPort()));

    AuthStore::setToken(u"secret"_s);
    const auto seen = send(u"GET"_s, u"/api/me"_s);
    QTRY_COMPARE_WITH_TIMEOUT(seen->calls, 1, 20000);
    QVERIFY(!seen->result);
    // The detail after the prefix depends on the TLS library and is not compared, but it is
    // printed if the check fails.
    QVERIFY2(seen->error && seen->error->startsWith(u"网络错误：SSL handshake failed"_s),
        qPrintable(seen->error.value_or(QString())));

    // OpenSSL frees its per-thread state only when the transfer thread has really ended;
    // retire that thread now rather than racing the process exit.
    const qsizetype threads
        = QDir(u"/proc/self/task"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
    // The manager is found as a descendant of the application object, and deleting it ends its
    // transfer thread. This is the last test slot declared, so in the normal order no later test
    // sends a request.
    delete QCoreApplication::instance()->findChild<QNetworkAccessManager*>();
    QTRY_VERIFY_WITH_TIMEOUT(
        QDir(u"/proc/self/task"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() < threads,
        10000);
}

QTEST_GUILESS_MAIN(RequestTest)
#include "tst_request.moc"
