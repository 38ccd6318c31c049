#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <optional>

class QWidget;

// Tells the member what happens while the window is behind another one, through the desktop's
// notification service (org.freedesktop.Notifications on the session bus). Each source keeps
// at most one notification on the desktop, replaced as news comes. Clicking one brings the
// window back. Nothing is shown while the window is the active one or while the member has
// switched notifications off; a desktop without the service notices nothing, as the calls
// are never waited for.
class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    enum class Source { Room, Chat };

    static DesktopNotifier& instance();

    // The member's "桌面通知" switch, on unless switched off.
    static bool enabled();
    static void setEnabled(bool on);

    // Shows `summary` and `body` for `source` when `from`'s window is inactive.
    void notify(QWidget* from, Source source, const QString& summary, const QString& body);
    // `count` new chat lines reached `from` (the first of them by `sender`, saying `text`):
    // while the window is inactive they add up in its title and in one chat notification.
    void chatLines(QWidget* from, int count, const QString& sender, const QString& text);

    // Chat lines that arrived since the window was last active.
    int unseenChatLines() const { return m_unseen; }

signals:
    // The service's answer to one notification: its id, or 0 when it was not shown.
    void answered(uint id);

private Q_SLOTS:
    void actionInvoked(uint id, const QString& action);
    void notificationClosed(uint id, uint reason);

private:
    struct Message {
        QString summary;
        QString body;
    };

    DesktopNotifier();
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool watch(QWidget* from);
    void send(Source source, const Message& message);
    void windowActivated();
    void close(size_t slot);
    void updateTitle();

    QPointer<QWidget> m_window;
    QString m_title; // the window's own title, before a count was added
    int m_unseen = 0;
    QString m_firstSender;
    QString m_firstText;
    bool m_connected = false;
    // Per source: the id of its notification on the desktop, whether a call is on its way and
    // what to show once it has been answered (a second call would not know the id yet).
    std::array<uint, 2> m_ids {};
    std::array<bool, 2> m_busy {};
    std::array<std::optional<Message>, 2> m_next {};
};
