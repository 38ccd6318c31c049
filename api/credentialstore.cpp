#include "credentialstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <deque>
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

Answer answerOf(const QKeychain::Job* job)
{
    switch (job->error()) {
    case QKeychain::NoError:
        return Answer::Done;
    case QKeychain::EntryNotFound:
        return Answer::NotFound;
    default:
        return Answer::Unavailable;
    }
}

// Starts `job` and calls `onEnd` exactly once on the main thread: with the finished job, or
// with nullptr when the time limit passed first (the job then deletes itself if it ever ends).
void startBounded(QKeychain::Job* job, std::function<void(QKeychain::Job*)> onEnd)
{
    if (!keychainEnabled || !QCoreApplication::instance()) {
        delete job;
        onEnd(nullptr);
        return;
    }
    job->setAutoDelete(false);
    job->setKey(tokenKey);
    auto ended = std::make_shared<bool>(false);
    auto* limit = new QTimer(job);
    limit->setSingleShot(true);
    QObject::connect(job, &QKeychain::Job::finished, job, [job, ended, onEnd] {
        if (*ended)
            return;
        *ended = true;
        onEnd(job);
        job->deleteLater();
    });
    QObject::connect(limit, &QTimer::timeout, QCoreApplication::instance(), [job, ended, onEnd] {
        if (*ended)
            return;
        *ended = true;
        job->setAutoDelete(true);
        onEnd(nullptr);
    });
    limit->start(CredentialStore::jobTimeout);
    job->start();
}

std::optional<QString> readFallback()
{
    QFile file(CredentialStore::fallbackPath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

bool writeFallback(const QString& token)
{
    const QString path = CredentialStore::fallbackPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Owner-only before a single byte of the token is written.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    if (file.write(token.toUtf8()) < 0)
        return false;
    return file.commit();
}

void removeFallback() { QFile::remove(CredentialStore::fallbackPath()); }

// The background work, one job at a time in the order asked.
struct Queue {
    std::deque<std::function<void(std::function<void()> next)>> steps;
    bool running = false;
};

Queue& queue()
{
    static Queue value;
    return value;
}

void runNext()
{
    Queue& q = queue();
    if (q.running || q.steps.empty())
        return;
    q.running = true;
    auto step = std::move(q.steps.front());
    q.steps.pop_front();
    step([] {
        queue().running = false;
        runNext();
    });
}

void enqueue(std::function<void(std::function<void()> next)> step)
{
    queue().steps.push_back(std::move(step));
    runNext();
}

} // namespace

QString CredentialStore::fallbackPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/"_L1 + tokenKey;
}

void CredentialStore::setKeychainEnabled(bool enabled) { keychainEnabled = enabled; }

bool CredentialStore::busy() { return queue().running || !queue().steps.empty(); }

std::optional<QString> CredentialStore::read()
{
    // The file exists only while the credential store was unavailable at the last write,
    // so it is the newer of the two.
    if (auto token = readFallback())
        return token;
    std::optional<QString> token;
    bool ended = false;
    QEventLoop loop;
    startBounded(new QKeychain::ReadPasswordJob(serviceName()), [&](QKeychain::Job* job) {
        if (job && answerOf(job) == Answer::Done)
            token = static_cast<QKeychain::ReadPasswordJob*>(job)->textData();
        ended = true;
        loop.quit();
    });
    if (!ended)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return token;
}

void CredentialStore::write(const QString& token, std::function<void(bool)> done)
{
    enqueue([token, done = std::move(done)](std::function<void()> next) {
        auto* job = new QKeychain::WritePasswordJob(serviceName());
        job->setTextData(token);
        startBounded(job, [token, done, next](QKeychain::Job* finished) {
            bool stored = false;
            if (finished && answerOf(finished) == Answer::Done) {
                removeFallback(); // an older token must not shadow this one
                stored = true;
            } else {
                stored = writeFallback(token);
            }
            if (done)
                done(stored);
            next();
        });
    });
}

void CredentialStore::remove(std::function<void(bool)> done)
{
    removeFallback();
    enqueue([done = std::move(done)](std::function<void()> next) {
        removeFallback(); // again: a write queued before this one may have fallen back to it
        const bool keychainInUse = keychainEnabled;
        startBounded(new QKeychain::DeletePasswordJob(serviceName()),
            [done, next, keychainInUse](QKeychain::Job* finished) {
                const bool confirmed
                    = !keychainInUse || (finished && answerOf(finished) != Answer::Unavailable);
                if (done)
                    done(confirmed);
                next();
            });
    });
}
