#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A real notification service on the session bus: Debian's dunst, on a throw-away Xvfb
// display, recording every notification it shows (through its per-notification script) so a
// test can read what reached the desktop.
class NotificationServer {
public:
    struct Notice {
        QString app;
        uint id = 0;
        QString summary;
        QString body;
    };

    NotificationServer();
    ~NotificationServer();

    // True when dunst and Xvfb are installed.
    static bool available();
    // Empty once the service owns its name on the bus, else what went wrong.
    QString start();
    // Stops the service and waits until its name is gone from the bus.
    void stop();
    // Every notification shown so far, oldest first (a replaced one appears again).
    QList<Notice> notices() const;
    // Clicks the notification on top, as a member would (its default action).
    bool clickTop();

private:
    QTemporaryDir m_dir;
    QProcess m_display;
    QProcess m_dunst;
};
