#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// The real backend stand-in (xingwan-server, path in $KL_SERVER_BIN) run as a child process
// on a throw-away database and a free loopback port.
class StandIn {
public:
    StandIn();
    ~StandIn();

    static bool available();
    // Both return an empty text on success, else what went wrong.
    QString addMember(
        const QString& name, const QString& password, const QString& nick = {}, bool admin = false);
    QString start();
    QString base() const { return m_base; }

private:
    QString dbPath() const;

    QTemporaryDir m_dir;
    QProcess m_serve;
    QString m_base;
};
