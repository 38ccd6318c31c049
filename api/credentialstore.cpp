#include "credentialstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString tokenKey = u"kl.token"_s;
bool keychainEnabled = true;

QString serviceName()
{
    // Tests never touch a real member's item, nor each other's.
    if (QStandardPaths::isTestModeEnabled())
        return u"xingwan-test-"_s + QCoreApplication::applicationName();
    return u"xingwan"_s;
}

enum class Answer { Done, NotFound, Unavailable };

// Runs one job to its end or to the time limit and hands a finished job to `onDone`.
// A job that outlives the limit is left to delete itself if it ever finishes.
Answer runBounded(QKeychain::Job* job, const std::function<void(QKeychain::Job*)>& onDone = {})
{
    if (!keychainEnabled || !QCoreApplication::instance()) {
        delete job;
        return Answer::Unavailable;
    }
    job->setAutoDelete(false);
    job->setKey(tokenKey);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&finished, &loop] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(CredentialStore::jobTimeout, &loop, &QEventLoop::quit);
    job->start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!finished) {
        job->setAutoDelete(true);
        return Answer::Unavailable;
    }
    const std::unique_ptr<QKeychain::Job> owned(job);
    switch (job->error()) {
    case QKeychain::NoError:
        if (onDone)
            onDone(job);
        return Answer::Done;
    case QKeychain::EntryNotFound:
        return Answer::NotFound;
    default:
        return Answer::Unavailable;
    }
}

std::optional<QString> readFallback()
{
    QFile file(CredentialStore::fallbackPath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

void writeFallback(const QString& token)
{
    const QString path = CredentialStore::fallbackPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    // Owner-only before a single byte of the token is written.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(token.toUtf8());
    file.commit();
}

void removeFallback() { QFile::remove(CredentialStore::fallbackPath()); }

} // namespace

QString CredentialStore::fallbackPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/"_L1 + tokenKey;
}

void CredentialStore::setKeychainEnabled(bool enabled) { keychainEnabled = enabled; }

std::optional<QString> CredentialStore::read()
{
    // The file exists only while the credential store was unavailable at the last write,
    // so it is the newer of the two.
    if (auto token = readFallback())
        return token;
    std::optional<QString> token;
    runBounded(new QKeychain::ReadPasswordJob(serviceName()), [&token](QKeychain::Job* job) {
        token = static_cast<QKeychain::ReadPasswordJob*>(job)->textData();
    });
    return token;
}

void CredentialStore::write(const QString& token)
{
    auto* job = new QKeychain::WritePasswordJob(serviceName());
    job->setTextData(token);
    if (runBounded(job) == Answer::Done) {
        removeFallback();
        return;
    }
    writeFallback(token);
}

void CredentialStore::remove()
{
    runBounded(new QKeychain::DeletePasswordJob(serviceName()));
    removeFallback();
}
