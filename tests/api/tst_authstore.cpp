// The sign-in store: the cached account in the settings, the token in the Secret
// Service (a private, unlocked gnome-keyring in the test session) or, without one, in an
// owner-only file.
#include "apitestsupport.h"
#include <api/authstore.h>
#include <api/credentialstore.h>

#include <QFile>
#include <QLocalServer>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

const QString accountKey = u"kl.account"_s;

int fileMode(const QString& path)
{
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return static_cast<int>(info.st_mode & 0777);
}

struct ProbeRun {
    int exitCode = -1;
    QByteArray output; // stdout and stderr together
};

// Runs the probe; a given bus address replaces the session's (and its keyring).
ProbeRun runProbe(const QStringList& arguments, const QString& busAddress = {})
{
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!busAddress.isEmpty())
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, busAddress);
    probe.setProcessEnvironment(environment);
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(qEnvironmentVariable("KL_AUTHSTORE_PROBE"), arguments);
    if (!probe.waitForFinished(60000)) {
        probe.kill();
        probe.waitForFinished();
        return {};
    }
    return { probe.exitStatus() == QProcess::NormalExit ? probe.exitCode() : -1, probe.readAll() };
}

} // namespace

class AuthStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    void accountRoundTrip();
    void absentAccountRemovesTheCache();
    void unreadableCacheReadsAbsentAndStaysUntouched_data();
    void unreadableCacheReadsAbsentAndStaysUntouched();
    void currentAccountName_data();
    void currentAccountName();
    void tokenLivesInTheSecretService();
    void emptyTokenIsStoredButNotSignedIn_data();
    void emptyTokenIsStoredButNotSignedIn();
    void clearRemovesTokenAndAccount_data();
    void clearRemovesTokenAndAccount();
    void fallbackFileIsOwnerOnly();
    void keychainWriteRetiresTheFallbackFile();
    void withoutAnyBusTheTokenStillPersistsSilently_data();
    void withoutAnyBusTheTokenStillPersistsSilently();
    void secondProcessSeesTheKeychainToken();
    void signOutHoldsWhenTheStoreCannotConfirmIt();
    void aTokenTheSignInDidNotLeaveDoesNotCount_data();
    void aTokenTheSignInDidNotLeaveDoesNotCount();
    void writesAndRemovalsKeepTheirOrder();
};

void AuthStoreTest::initTestCase()
{
    useIsolatedStores();
    QVERIFY2(
        !qEnvironmentVariableIsEmpty("KL_AUTHSTORE_PROBE"), "the probe's path is set by the build");
}

void AuthStoreTest::init()
{
    AuthStore::setCredentialStoreEnabledForTesting(true);
    AuthStore::clear();
    AuthStore::reloadForTesting();
}

void AuthStoreTest::accountRoundTrip()
{
    const Account record { u"mimi"_s, std::nullopt, u"咪咪"_s, u"admin"_s,
        std::numeric_limits<qint64>::max(), qint64(9007199254740993), u"猫王"_s };
    AuthStore::setAccount(record);
    QCOMPARE(AuthStore::account(), std::optional(record));

    // Stored as the JSON form's bytes.
    const QVariant stored = QSettings().value(accountKey);
    QCOMPARE(stored.typeId(), QMetaType::QByteArray);
    QCOMPARE(Account::fromJsonBytes(stored.toByteArray()), std::optional(record));
}

void AuthStoreTest::absentAccountRemovesTheCache()
{
    AuthStore::setAccount(Account { u"mimi"_s });
    AuthStore::setAccount(std::nullopt);
    QVERIFY(!AuthStore::account());
    QVERIFY(!QSettings().contains(accountKey));
}

void AuthStoreTest::unreadableCacheReadsAbsentAndStaysUntouched_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("not JSON") << QByteArray("mimi");
    QTest::newRow("an array") << QByteArray(R"([{"acc":"mimi"}])");
    QTest::newRow("coin as text") << QByteArray(R"({"acc":"mimi","coin":"10"})");
    QTest::newRow("coin beyond 64 bits")
        << QByteArray(R"({"acc":"mimi","coin":9223372036854775808})");
}

void AuthStoreTest::unreadableCacheReadsAbsentAndStaysUntouched()
{
    QFETCH(QByteArray, stored);
    QSettings().setValue(accountKey, stored);
    QVERIFY(!AuthStore::account());
    QCOMPARE(::currentAccountName(), QString());
    QCOMPARE(QSettings().value(accountKey).toByteArray(), stored);
}

void AuthStoreTest::currentAccountName_data()
{
    QTest::addColumn<QByteArray>("cached"); // empty: nothing cached
    QTest::addColumn<QString>("name");
    QTest::newRow("nothing cached") << QByteArray() << QString();
    QTest::newRow("acc") << QByteArray(R"({"acc":"a","account":"b"})") << u"a"_s;
    QTest::newRow("account when acc absent") << QByteArray(R"({"account":"b"})") << u"b"_s;
    QTest::newRow("neither") << QByteArray(R"({"nick":"n"})") << QString();
}

void AuthStoreTest::currentAccountName()
{
    QFETCH(QByteArray, cached);
    QFETCH(QString, name);
    AuthStore::setAccount(cached.isEmpty() ? std::nullopt : Account::fromJsonBytes(cached));
    QCOMPARE(::currentAccountName(), name);
    QCOMPARE(AuthStore::currentAccountName(), name);
}

void AuthStoreTest::tokenLivesInTheSecretService()
{
    const QString token = u"tok-秘密-42"_s;
    AuthStore::setToken(token);
    QVERIFY(AuthStore::loggedIn());
    QVERIFY2(!QFile::exists(CredentialStore::fallbackPath()), "the token went to the file instead");

    AuthStore::reloadForTesting();
    QCOMPARE(AuthStore::token(), std::optional(token));

    // Seen from outside, through the Secret Service itself.
    QProcess lookup;
    lookup.start(u"secret-tool"_s,
        { u"lookup"_s, u"server"_s, u"xingwan-test-"_s + QCoreApplication::applicationName(),
            u"user"_s, u"kl.token"_s });
    if (!lookup.waitForStarted())
        QSKIP("secret-tool is not installed");
    QVERIFY(lookup.waitForFinished(30000));
    QCOMPARE(QString::fromUtf8(lookup.readAllStandardOutput()).trimmed(), token);
}

void AuthStoreTest::emptyTokenIsStoredButNotSignedIn_data()
{
    QTest::addColumn<bool>("keychain");
    QTest::newRow("secret service") << true;
    QTest::newRow("fallback file") << false;
}

void AuthStoreTest::emptyTokenIsStoredButNotSignedIn()
{
    QFETCH(bool, keychain);
    AuthStore::setCredentialStoreEnabledForTesting(keychain);
    AuthStore::setToken(QString());
    QCOMPARE(AuthStore::token(), std::optional(QString()));
    QVERIFY(!AuthStore::loggedIn());
    AuthStore::reloadForTesting();
    QVERIFY(AuthStore::token().has_value());
    QVERIFY(AuthStore::token()->isEmpty());
    QVERIFY(!AuthStore::loggedIn());
}

void AuthStoreTest::clearRemovesTokenAndAccount_data()
{
    QTest::addColumn<bool>("keychain");
    QTest::newRow("secret service") << true;
    QTest::newRow("fallback file") << false;
}

void AuthStoreTest::clearRemovesTokenAndAccount()
{
    QFETCH(bool, keychain);
    AuthStore::setCredentialStoreEnabledForTesting(keychain);
    AuthStore::setToken(u"abc"_s);
    AuthStore::setAccount(Account { u"mimi"_s });
    AuthStore::clear();
    QVERIFY(!AuthStore::token());
    QVERIFY(!AuthStore::loggedIn());
    QVERIFY(!AuthStore::account());

    AuthStore::reloadForTesting();
    AuthStore::setCredentialStoreEnabledForTesting(true);
    QVERIFY(!AuthStore::token());
    QVERIFY(!QFile::exists(CredentialStore::fallbackPath()));
}

void AuthStoreTest::fallbackFileIsOwnerOnly()
{
    AuthStore::setCredentialStoreEnabledForTesting(false);
    AuthStore::setToken(u"file-token"_s);
    const QString path = CredentialStore::fallbackPath();
    QVERIFY(path.contains(u".qttest"_s)); // the test location, not the user's
    QCOMPARE(fileMode(path), 0600);

    // Rewriting keeps it owner-only.
    AuthStore::setToken(u"file-token-2"_s);
    QCOMPARE(fileMode(path), 0600);
    AuthStore::reloadForTesting();
    QCOMPARE(AuthStore::token(), std::optional(u"file-token-2"_s));
}

void AuthStoreTest::keychainWriteRetiresTheFallbackFile()
{
    AuthStore::setCredentialStoreEnabledForTesting(false);
    AuthStore::setToken(u"old"_s);
    QVERIFY(QFile::exists(CredentialStore::fallbackPath()));

    AuthStore::setCredentialStoreEnabledForTesting(true);
    AuthStore::setToken(u"new"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(CredentialStore::fallbackPath()), 10000);
    AuthStore::reloadForTesting();
    QCOMPARE(AuthStore::token(), std::optional(u"new"_s));
}

void AuthStoreTest::withoutAnyBusTheTokenStillPersistsSilently_data()
{
    QTest::addColumn<bool>("silentBus");
    QTest::newRow("no bus at all") << false;
    QTest::newRow("a bus that accepts and never answers") << true;
}

void AuthStoreTest::withoutAnyBusTheTokenStillPersistsSilently()
{
    QFETCH(bool, silentBus);
    QTemporaryDir dir;
    QLocalServer silent;
    QString address = u"unix:path=/nonexistent/xingwan-bus"_s;
    if (silentBus) {
        QVERIFY(silent.listen(dir.filePath(u"bus"_s)));
        address = u"unix:path="_s + silent.fullServerName();
    }
    const ProbeRun write = runProbe({ u"write"_s, u"no-bus-token"_s }, address);
    QCOMPARE(write.exitCode, 0);
    QCOMPARE(write.output, QByteArray()); // nothing logged
    QCOMPARE(fileMode(CredentialStore::fallbackPath()), 0600);

    const ProbeRun check = runProbe({ u"check"_s, u"no-bus-token"_s }, address);
    QCOMPARE(check.exitCode, 0);
    QCOMPARE(check.output, QByteArray());

    // This process, with a working keyring, reads the newer file.
    AuthStore::reloadForTesting();
    QCOMPARE(AuthStore::token(), std::optional(u"no-bus-token"_s));
}

void AuthStoreTest::secondProcessSeesTheKeychainToken()
{
    bool stored = false;
    AuthStore::setToken(u"kc-token"_s, [&stored](bool kept) { stored = kept; });
    AuthStore::setAccount(Account { u"mimi"_s });
    QTRY_VERIFY_WITH_TIMEOUT(stored, 10000);
    QCOMPARE(runProbe({ u"check"_s, u"kc-token"_s, u"mimi"_s }).exitCode, 0);
    AuthStore::clear();
    QCOMPARE(runProbe({ u"absent"_s }).exitCode, 0);
}

// Signed in with the token in the keyring; the sign-out then happens while the keyring does
// not answer (here: a process without a bus). The keyring still holds the old token, and
// the next start must show the login screen all the same.
void AuthStoreTest::signOutHoldsWhenTheStoreCannotConfirmIt()
{
    bool stored = false;
    AuthStore::setToken(u"old-session"_s, [&stored](bool kept) { stored = kept; });
    AuthStore::setAccount(Account { u"mimi"_s });
    QTRY_VERIFY_WITH_TIMEOUT(stored, 10000);
    QVERIFY(!QFile::exists(CredentialStore::fallbackPath()));

    const ProbeRun signout = runProbe({ u"signout"_s }, u"unix:path=/nonexistent/xingwan-bus"_s);
    QCOMPARE(signout.exitCode, 0);

    // Next start, with the keyring back.
    AuthStore::reloadForTesting();
    QVERIFY(!AuthStore::loggedIn());
    QVERIFY(!AuthStore::account());
    QCOMPARE(runProbe({ u"absent"_s }).exitCode, 0);

    // That start finished the sign-out in the keyring; a start after it finds nothing either.
    AuthStore::reloadForTesting();
    AuthStore::reloadForTesting();
    QVERIFY(!AuthStore::token());

    // And a new sign-in is remembered again.
    stored = false;
    AuthStore::setToken(u"new-session"_s, [&stored](bool kept) { stored = kept; });
    QTRY_VERIFY_WITH_TIMEOUT(stored, 10000);
    AuthStore::reloadForTesting();
    QCOMPARE(AuthStore::token(), std::optional(u"new-session"_s));
}

void AuthStoreTest::aTokenTheSignInDidNotLeaveDoesNotCount_data()
{
    QTest::addColumn<QString>("signedIn"); // null: signed out before the item shows up
    QTest::addColumn<bool>("keychain");
    QTest::newRow("the old token back after sign-out") << QString() << true;
    QTest::newRow("another token than the one signed in") << u"current"_s << true;
    QTest::newRow("the old token back in the file") << QString() << false;
}

// The keyring reported the removal done while a lock only hid the item: unlocked again, it
// holds the old token. A start after that must not sign the member in with it.
void AuthStoreTest::aTokenTheSignInDidNotLeaveDoesNotCount()
{
    QFETCH(QString, signedIn);
    QFETCH(bool, keychain);
    AuthStore::setCredentialStoreEnabledForTesting(keychain);
    bool stored = false;
    AuthStore::setToken(u"old-session"_s, [&stored](bool kept) { stored = kept; });
    AuthStore::setAccount(Account { u"mimi"_s });
    QTRY_VERIFY_WITH_TIMEOUT(stored, 10000);
    if (signedIn.isNull()) {
        AuthStore::clear();
    } else {
        stored = false;
        AuthStore::setToken(signedIn, [&stored](bool kept) { stored = kept; });
        QTRY_VERIFY_WITH_TIMEOUT(stored, 10000);
    }
    AuthStore::reloadForTesting(); // every removal and write has been confirmed

    // The store holds the old token again, behind the sign-in's back.
    bool back = false;
    CredentialStore::write(u"old-session"_s, [&back](bool kept) { back = kept; });
    QTRY_VERIFY_WITH_TIMEOUT(back, 10000);

    AuthStore::reloadForTesting(); // the next start
    QVERIFY(!AuthStore::loggedIn());
    QVERIFY(!AuthStore::token());
    QVERIFY(!AuthStore::account());
    QCOMPARE(runProbe({ u"absent"_s }).exitCode, 0);
}

// Sign in, out and in again in quick succession: the store's jobs run one after another, so
// the removal can never land after the newer token and delete it.
void AuthStoreTest::writesAndRemovalsKeepTheirOrder()
{
    AuthStore::setToken(u"first"_s);
    AuthStore::clear();
    AuthStore::setToken(u"second"_s);
    AuthStore::clear();
    AuthStore::setToken(u"third"_s);
    AuthStore::reloadForTesting();
    QCOMPARE(AuthStore::token(), std::optional(u"third"_s));
    AuthStore::clear();
    AuthStore::reloadForTesting();
    QVERIFY(!AuthStore::token());
}

QTEST_GUILESS_MAIN(AuthStoreTest)
#include "tst_authstore.moc"
