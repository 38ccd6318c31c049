#include "standin.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

QString serverBin() { return qEnvironmentVariable("KL_SERVER_BIN"); }

}

StandIn::StandIn() = default;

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
    add.write(password.toUtf8() + '\n');
    add.closeWriteChannel();
    if (!add.waitForFinished(30000) || add.exitCode() != 0)
        return u"add-member failed: "_s + QString::fromUtf8(add.readAllStandardError());
    return {};
}

QString StandIn::start()
{
    m_serve.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_serve.start(serverBin(), { u"serve"_s, u"--db"_s, dbPath(), u"--port"_s, u"0"_s });
    if (!m_serve.waitForStarted(10000))
        return u"serve did not start"_s;
    static const QRegularExpression ready(u"listening on (127\\.0\\.0\\.1:\\d+)"_s);
    QByteArray out;
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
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
