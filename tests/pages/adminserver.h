#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// The backend stand-in ($KL_SERVER_BIN) with one administrator and one member on a throw-away
// database, serving on a free loopback port.
class AdminServer {
public:
    AdminServer() = default;
    ~AdminServer();
    AdminServer(const AdminServer&) = delete;
    AdminServer& operator=(const AdminServer&) = delete;

    // Empty on success, else what went wrong.
    QString addMember(const QString& name, const QString& password, bool admin);
    QString start();
    QString base() const { return m_base; }

private:
    QString dbPath() const { return m_dir.filePath(QStringLiteral("xingwan.db")); }

    QTemporaryDir m_dir;
    QProcess m_serve;
    QString m_base;
};
