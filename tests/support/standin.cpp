/*
 * Drives the backend program named by KL_SERVER_BIN, with every command pointed at one database
 * file in the object's temporary directory. The setup calls each run a short-lived child process
 * and wait for it, while start() leaves a server running until the destructor stops it. The
 * address that base() returns is known only after start() has succeeded, because the port is read
 * from the server's own output. sql() starts no process and opens the same file directly through
 * SQLite.
 */
#include "standin.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>
#include <sys/prctl.h>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

QString serverBin() { return qEnvironmentVariable("KL_SERVER_BIN"); }

}

StandIn::StandIn() = default;

// The server is stopped here, before the members are destroyed, so that it is not still using the
// database when m_dir removes the directory. It gets 10 s to end by itself before it is killed.
StandIn::~StandIn()
{
    if (m_serve.state() != QProcess::NotRunning) {
        m_serve.terminate();
        if (!m_serve.waitForFinished(10000)) {
            m_serve.kill();
            m_serve.waitForFinished(10000);
        }
    }
}

bool StandIn::available()
{
    const QString bin = serverBin();
    return !bin.isEmpty() && QFileInfo(bin).isExecutable();
}

QString StandIn::dbPath() const { return m_dir.filePath(u"xingwan.db"_s); }

QString StandIn::addMember(
    const QString& name, const QString& password, const QString& nick, bool admin)
{
    QProcess add;
    QStringList args { u"add-member"_s, u"--db"_s, dbPath(), name };
    if (!nick.isEmpty())
        args << u"--nick"_s << nick;
    if (admin)
        args << u"--admin"_s;
    add.start(serverBin(), args);
    if (!add.waitForStarted(10000))
        return u"add-member did not start"_s;
    // The password travels as one line on standard input, not as an argument; closing the channel
    // then tells the child that no more input follows.
    add.write(password.toUtf8() + '\n');
    add.closeWriteChannel();
    if (!add.waitForFinished(30000) || add.exitCode() != 0)
        return u"add-member failed: "_s + QString::fromUtf8(add.readAllStandardError());
    return {};
}

QString StandIn::seedDemo()
{
    QProcess seed;
    seed.start(serverBin(), { u"seed-demo"_s, u"--db"_s, dbPath() });
    // waitForFinished() is also false when the program could not be started, so this one check
    // covers that case too.
    if (!seed.waitForFinished(30000) || seed.exitCode() != 0)
        return u"seed-demo failed: "_s + QString::fromUtf8(seed.readAllStandardError());
    return {};
}

QString StandIn::resetPassword(const QString& name, const QString& password)
{
    QProcess reset;
    reset.start(serverBin(), { u"add-member"_s, u"--db"_s, dbPath(), name, u"--reset"_s });
    if (!reset.waitForStarted(10000))
        return u"add-member did not start"_s;
    reset.write(password.toUtf8() + '\n');
    reset.closeWriteChannel();
    if (!reset.waitForFinished(30000) || reset.exitCode() != 0)
        return u"add-member --reset failed: "_s + QString::fromUtf8(reset.readAllStandardError());
    return {};
}

QString StandIn::addCode(const QString& code, qint64 coin, qint64 days, int uses)
{
    QProcess add;
    add.start(serverBin(),
        { u"add-code"_s, u"--db"_s, dbPath(), code, u"--coin"_s, QString::number(coin), u"--days"_s,
            QString::number(days), u"--uses"_s, QString::number(uses) });
    if (!add.waitForFinished(30000) || add.exitCode() != 0)
        return u"add-code failed: "_s + QString::fromUtf8(add.readAllStandardError());
    return {};
}

QString StandIn::sql(const QString& statement)
{
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE a missing database file is an error instead of a new, empty one.
    const bool opened
        = sqlite3_open_v2(dbPath().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr)
        == SQLITE_OK;
    // A running server may hold a lock on the file; SQLite then retries for up to 10 s before it
    // reports busy.
    sqlite3_busy_timeout(db, 10000);
    const bool done = opened
        && sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    // The message belongs to the connection, so it is copied before the close.
    const QString error = done ? QString() : QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_close(db);
    return error;
}

QString StandIn::start()
{
    // Only standard error goes straight to the test's own; standard output stays readable, as the
    // address is looked for there.
    m_serve.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A test that crashes must not leave its server running (and holding the test's pipes).
    m_serve.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_serve.start(serverBin(), { u"serve"_s, u"--db"_s, dbPath(), u"--port"_s, u"0"_s });
    if (!m_serve.waitForStarted(10000))
        return u"serve did not start"_s;
    static const QRegularExpression ready(u"listening on (127\\.0\\.0\\.1:\\d+)"_s);
    QByteArray out;
    // One limit of 30 s for the whole wait: each read below gets only what is left of it.
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        // waitForReadyRead() reports new data only, so a line that is already buffered has to be
        // checked for first.
        if (m_serve.canReadLine() || m_serve.waitForReadyRead(int(deadline.remainingTime()))) {
            out += m_serve.readAll();
            const auto match = ready.match(QString::fromUtf8(out));
            if (match.hasMatch()) {
                m_base = u"http://"_s + match.captured(1);
                return {};
            }
        }
        if (m_serve.state() == QProcess::NotRunning)
            return u"serve exited: "_s + QString::fromUtf8(out);
    }
    return u"serve never said it was listening"_s;
}
