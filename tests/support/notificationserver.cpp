/*
 * Runs dunst on a private Xvfb display and reads back what it showed. start() writes a script and
 * a configuration into the temporary folder, launches the display, then launches dunst on it and
 * waits for the bus name. Dunst runs the script for each notification, which appends a record to a
 * log that notices() parses. stop() ends both processes and waits for the name to go.
 */
#include "notificationserver.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kName = u"org.freedesktop.Notifications"_s;

bool registered()
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(kName).value();
}

// Fields apart by US, records by RS: a member's text may hold any printable character.
constexpr char kScript[] = R"(#!/bin/sh
printf '%s\037%s\037%s\037%s\036' "$DUNST_APP_NAME" "$DUNST_ID" "$DUNST_SUMMARY" "$DUNST_BODY" >> "$0.log"
)";

// Asks politely first and kills only after 10 seconds. A process that never started or has already
// ended is left alone, so stop() may run twice.
void finish(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(10000);
    }
}

} // namespace

NotificationServer::NotificationServer() = default;

NotificationServer::~NotificationServer() { stop(); }

bool NotificationServer::available()
{
    return !QStandardPaths::findExecutable(u"dunst"_s).isEmpty()
        && !QStandardPaths::findExecutable(u"Xvfb"_s).isEmpty();
}

QString NotificationServer::start()
{
    // Checked before anything is launched: with another owner of the name, the wait for dunst
    // below would succeed at once.
    if (registered())
        return u"another notification service is on the bus"_s;
    const QString script = m_dir.filePath(u"record"_s);
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly) || file.write(kScript) < 0)
        return u"cannot write the recording script"_s;
    // Closing flushes the script, and Linux refuses to execute a file still open for writing.
    file.close();
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    const QString config = m_dir.filePath(u"dunstrc"_s);
    QFile rc(config);
    if (!rc.open(QIODevice::WriteOnly))
        return u"cannot write the configuration"_s;
    rc.write("[global]\nfont = Sans 8\nicon_position = off\n[record]\nsummary = \"*\"\nscript = \""
        + script.toUtf8() + "\"\n");
    rc.close();

    // Xvfb picks a free display and writes its number on the descriptor given.
    m_display.setProcessChannelMode(QProcess::SeparateChannels);
    // Descriptor 1 is standard output, so the display number arrives where readLine() finds it,
    // apart from error messages.
    m_display.start(u"Xvfb"_s,
        { u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"640x480x24"_s, u"-nolisten"_s,
            u"tcp"_s });
    // One 20-second limit covers both the display and dunst.
    QDeadlineTimer deadline(20000);
    while (!m_display.canReadLine() && m_display.state() != QProcess::NotRunning
        && !deadline.hasExpired())
        m_display.waitForReadyRead(int(deadline.remainingTime()));
    const QString display = QString::fromLatin1(m_display.readLine()).trimmed();
    if (display.isEmpty())
        return u"Xvfb did not start: "_s + QString::fromUtf8(m_display.readAllStandardError());

    // Only dunst gets the new DISPLAY; the test process keeps its own.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DISPLAY"_s, u":"_s + display);
    m_dunst.setProcessEnvironment(env);
    m_dunst.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_dunst.setStandardOutputFile(QProcess::nullDevice());
    m_dunst.start(u"dunst"_s, { u"-config"_s, config });
    while (!registered() && m_dunst.state() != QProcess::NotRunning && !deadline.hasExpired())
        QTest::qWait(20);
    return registered() ? QString() : u"dunst did not take its name on the bus"_s;
}

void NotificationServer::stop()
{
    // Dunst goes first because it is a client of the display.
    finish(m_dunst);
    finish(m_display);
    QDeadlineTimer deadline(10000);
    while (registered() && !deadline.hasExpired())
        QTest::qWait(20);
}

QList<NotificationServer::Notice> NotificationServer::notices() const
{
    // The script appends to its own path plus ".log", and the file is absent until the first
    // notification.
    QFile log(m_dir.filePath(u"record.log"_s));
    QList<Notice> notices;
    if (!log.open(QIODevice::ReadOnly))
        return notices;
    for (const QByteArray& record : log.readAll().split('\036')) {
        const QList<QByteArray> fields = record.split('\037');
        // Each record ends with RS, so the split leaves an empty last piece with one field,
        // dropped here like a half-written record.
        if (fields.size() != 4)
            continue;
        notices.append({ QString::fromUtf8(fields[0]), fields[1].toUInt(),
            QString::fromUtf8(fields[2]), QString::fromUtf8(fields[3]) });
    }
    return notices;
}

bool NotificationServer::clickTop()
{
    return QProcess::execute(u"dunstctl"_s, { u"action"_s, u"0"_s }) == 0;
}
