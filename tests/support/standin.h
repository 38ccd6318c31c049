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
    // Each returns an empty text on success, else what went wrong.
    QString addMember(
        const QString& name, const QString& password, const QString& nick = {}, bool admin = false);
    // The demo data of `seed-demo` (members mimi, xiaoming, ahuang, yueliang; board, chat,
    // direct messages, a friendship). Demo members get a password through resetPassword().
    QString seedDemo();
    QString resetPassword(const QString& name, const QString& password);
    // A redeem code worth `coin` 猫币 and/or `days` days of membership, usable by `uses` members.
    QString addCode(const QString& code, qint64 coin, qint64 days, int uses = 1);
    QString start();
    // Runs SQL on the database, as an administrator would by hand (a position to start from,
    // a last move moved back as if the server's clock had moved on).
    QString sql(const QString& statement);
    QString base() const { return m_base; }

private:
    QString dbPath() const;

    QTemporaryDir m_dir;
    QProcess m_serve;
    QString m_base;
};
