// End to end against the real backend stand-in (xingwan-server) when it has been built:
// a member signs in, the session survives a second process, the profile and the chat
// work with the stored token. Skipped when the server binary is not there.
#include "apitestsupport.h"
#include <api/api.h>
#include <api/authstore.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class BackendTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void wrongPasswordIsRefused();
    void loginRoundTrip();

private:
    std::optional<std::pair<bool, std::optional<QString>>> login(const QString& pwd);

    QTemporaryDir m_dir;
    QProcess m_server;
    const QString m_member = u"mimi"_s;
    const QString m_password = u"喵喵 pass-123"_s;
};

void BackendTest::initTestCase()
{
    useIsolatedStores();
    const QString binary = qEnvironmentVariable("KL_SERVER_BIN");
    if (binary.isEmpty() || !QFileInfo::exists(binary))
        QSKIP("the backend stand-in is not built");
    QVERIFY(m_dir.isValid());
    const QString db = m_dir.filePath(u"backend.db"_s);

    QProcess add;
    add.start(binary, { u"add-member"_s, u"--db"_s, db, m_member, u"--nick"_s, u"咪咪"_s });
    QVERIFY(add.waitForStarted());
    add.write(m_password.toUtf8() + "\n");
    add.closeWriteChannel();
    QVERIFY(add.waitForFinished(60000));
    QVERIFY2(add.exitCode() == 0, add.readAllStandardError().constData());

    m_server.start(
        binary, { u"serve"_s, u"--db"_s, db, u"--port"_s, u"0"_s, u"--threads"_s, u"2"_s });
    QVERIFY(m_server.waitForStarted());
    static const QRegularExpression listening(u"listening on ([^\\s]+):(\\d+)"_s);
    QByteArray output;
    QRegularExpressionMatch match;
    QTRY_VERIFY_WITH_TIMEOUT(
        (output += m_server.readAllStandardOutput(),
            match = listening.match(QString::fromUtf8(output)), match.hasMatch()),
        30000);
    Api::setBaseForTesting(u"http://127.0.0.1:"_s + match.captured(2));
    AuthStore::clear();
}

void BackendTest::cleanupTestCase()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.terminate();
    if (!m_server.waitForFinished(10000)) {
        m_server.kill();
        m_server.waitForFinished();
    }
}

std::optional<std::pair<bool, std::optional<QString>>> BackendTest::login(const QString& pwd)
{
    std::optional<std::pair<bool, std::optional<QString>>> seen;
    Api::login(this, m_member, pwd, [&seen](bool ok, std::optional<QString> error) {
        seen = { ok, error };
    });
    if (!QTest::qWaitFor([&seen] { return seen.has_value(); }, 20000))
        return std::nullopt;
    return seen;
}

void BackendTest::wrongPasswordIsRefused()
{
    const auto seen = login(u"wrong"_s);
    QVERIFY(seen);
    QCOMPARE(seen->first, false);
    QVERIFY(seen->second && !seen->second->isEmpty());
    QVERIFY(!AuthStore::loggedIn());
}

void BackendTest::loginRoundTrip()
{
    const auto seen = login(m_password);
    QVERIFY(seen);
    QVERIFY2(seen->first, qPrintable(seen->second.value_or(QString())));
    QVERIFY(AuthStore::loggedIn());
    QCOMPARE(::currentAccountName(), m_member);

    // What a restarted client finds.
    QProcess probe;
    probe.start(
        qEnvironmentVariable("KL_AUTHSTORE_PROBE"), { u"check"_s, *AuthStore::token(), m_member });
    QVERIFY(probe.waitForFinished(60000));
    QCOMPARE(probe.exitCode(), 0);

    // The stored token opens the member's own calls.
    std::optional<std::optional<Account>> profile;
    Api::refreshProfile(this, [&profile](std::optional<Account> account) { profile = account; });
    QTRY_VERIFY_WITH_TIMEOUT(profile.has_value(), 20000);
    QVERIFY(profile->has_value());
    QCOMPARE((*profile)->name(), m_member);

    std::optional<bool> sent;
    Api::sendChat(this, u"你好，星湾 🐱"_s, [&sent](bool ok, std::optional<QString>) { sent = ok; });
    QTRY_VERIFY_WITH_TIMEOUT(sent.has_value(), 20000);
    QVERIFY(*sent);
    std::optional<QStringList> texts;
    Api::chat(this, 80, [&texts](std::optional<QList<QJsonObject>> items, std::optional<QString>) {
        QStringList all;
        for (const QJsonObject& item : items.value_or(QList<QJsonObject> {}))
            all.append(Api::string(item, u"text"_s));
        texts = all;
    });
    QTRY_VERIFY_WITH_TIMEOUT(texts.has_value(), 20000);
    QVERIFY(texts->contains(u"你好，星湾 🐱"_s));
}

QTEST_GUILESS_MAIN(BackendTest)
#include "tst_backend.moc"
