/*
 * Sends news about an inactive window to the desktop's notification service over D-Bus without
 * blocking. notify() and chatLines() first go through watch(), which picks the window and filters
 * its events; send() then makes the call, and the reply stores the id that the next call for that
 * source replaces. While a call is pending, a newer message for the same source waits in one slot
 * and overwrites an earlier waiting one. When the window becomes active again, the count, the
 * waiting messages and the notifications still shown are cleared.
 */
#include "desktopnotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEvent>
#include <QGuiApplication>
#include <QSettings>
#include <QVariantMap>
#include <QWidget>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

const QString kService = u"org.freedesktop.Notifications"_s;
const QString kPath = u"/org/freedesktop/Notifications"_s;
const QString kInterface = u"org.freedesktop.Notifications"_s;
const QString kSettingsKey = u"notifications/desktop"_s;
// A service that does not answer in this time is taken as absent for that notification.
constexpr int kCallTimeoutMs = 10000;

// Services may read the body as markup; a member's text must show as typed.
QString plain(QString text)
{
    // The ampersand goes first, or those brought in by the later replacements would be escaped
    // again.
    return text.replace(u'&', u"&amp;"_s).replace(u'<', u"&lt;"_s).replace(u'>', u"&gt;"_s);
}

} // namespace

DesktopNotifier& DesktopNotifier::instance()
{
    // Never deleted, so no destructor runs during static teardown, when the QApplication may be
    // gone.
    static DesktopNotifier* notifier = new DesktopNotifier;
    return *notifier;
}

DesktopNotifier::DesktopNotifier() = default;

bool DesktopNotifier::enabled() { return QSettings().value(kSettingsKey, true).toBool(); }

void DesktopNotifier::setEnabled(bool on) { QSettings().setValue(kSettingsKey, on); }

// Follows `from`'s window; false when it is the active one (nothing to tell then).
bool DesktopNotifier::watch(QWidget* from)
{
    QWidget* window = from ? from->window() : nullptr;
    if (!window || window->isActiveWindow())
        return false;
    // One window is followed at a time, and moving to another starts the count from zero. The
    // pointer is null if the old window was destroyed, and then there is no filter to remove.
    if (m_window != window) {
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = window;
        m_window->installEventFilter(this);
        m_unseen = 0;
    }
    return true;
}

void DesktopNotifier::notify(
    QWidget* from, Source source, const QString& summary, const QString& body)
{
    if (watch(from) && enabled())
        send(source, { summary, plain(body) });
}

void DesktopNotifier::chatLines(
    QWidget* from, int count, const QString& sender, const QString& text)
{
    if (count <= 0 || !watch(from))
        return;
    // The title is saved only before a count goes into it; a later save would take the count for
    // part of the title. With the title "A", batches of 2 and 3 lines give "A (2)" and then "A
    // (5)", while the notification keeps quoting the first line of the first batch.
    if (m_unseen == 0) {
        m_title = m_window->windowTitle();
        m_firstSender = sender;
        m_firstText = text;
    }
    m_unseen += count;
    updateTitle();
    if (enabled())
        send(Source::Chat,
            { u"💬 聊天室有 %1 条新消息"_s.arg(m_unseen),
                plain(m_firstSender + u"："_s + m_firstText) });
}

void DesktopNotifier::updateTitle()
{
    if (m_window)
        m_window->setWindowTitle(m_unseen > 0 ? u"%1 (%2)"_s.arg(m_title).arg(m_unseen) : m_title);
}

void DesktopNotifier::send(Source source, const Message& message)
{
    const auto slot = size_t(source);
    if (m_busy[slot]) {
        m_next[slot] = message;
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        emit answered(0);
        return;
    }
    if (!m_connected) {
        // Any sender: the service's well-known name may change hands while the client runs.
        bus.connect(QString(), kPath, kInterface, u"ActionInvoked"_s, this,
            SLOT(actionInvoked(uint, QString)));
        bus.connect(QString(), kPath, kInterface, u"NotificationClosed"_s, this,
            SLOT(notificationClosed(uint, uint)));
        m_connected = true;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, u"Notify"_s);
    const QString app = QGuiApplication::desktopFileName();
    // D-Bus arguments are typed and the urgency hint is a byte, hence the uchar.
    QVariantMap hints { { u"urgency"_s, QVariant::fromValue(uchar(1)) } };
    if (!app.isEmpty())
        hints.insert(u"desktop-entry"_s, app);
    // A non-zero id asks the service to replace that notification, 0 asks for a new one. The
    // action key "default" is the one actionInvoked() tests for, and -1 leaves the expiry to the
    // service.
    call << u"星湾"_s << m_ids[slot] << app << message.summary << message.body
         << QStringList { u"default"_s, u"打开星湾"_s } << hints << int(-1);
    m_busy[slot] = true;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, slot, watcher] {
        watcher->deleteLater();
        const QDBusPendingReply<uint> reply = *watcher;
        const uint id = reply.isValid() ? reply.value() : 0;
        // Stored before the steps below: close() needs the id to withdraw this notification and
        // send() needs it to replace it. An error or a timeout gives 0, so the next message asks
        // for a new one.
        m_ids[slot] = id;
        m_busy[slot] = false;
        emit answered(id);
        // The member came back while the call was on its way.
        if (m_window && m_window->isActiveWindow()) {
            close(slot);
            return;
        }
        // The slot is emptied before sending, and m_busy is already false, so send() makes the
        // call instead of queueing the message again.
        if (std::optional<Message> next = std::exchange(m_next[slot], std::nullopt))
            send(Source(slot), *next);
    });
}

void DesktopNotifier::actionInvoked(uint id, const QString& action)
{
    // These signals also arrive for other programs' notifications, so unknown ids are ignored. Id
    // 0 is refused separately because it marks an empty slot and would be found in m_ids.
    if (id == 0 || action != u"default"_s || !m_window
        || std::find(m_ids.begin(), m_ids.end(), id) == m_ids.end())
        return;
    if (m_window->isMinimized())
        m_window->showNormal();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void DesktopNotifier::notificationClosed(uint id, uint)
{
    // With the id forgotten, the next message for that source opens a new notification and close()
    // has nothing to withdraw.
    for (uint& live : m_ids)
        if (live == id)
            live = 0;
}

bool DesktopNotifier::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::WindowActivate)
        windowActivated();
    return QObject::eventFilter(watched, event);
}

// The member is back: the count leaves the title and what the desktop still shows is stale.
void DesktopNotifier::windowActivated()
{
    if (m_unseen > 0) {
        m_unseen = 0;
        updateTitle();
    }
    for (size_t slot = 0; slot < m_ids.size(); ++slot)
        close(slot);
}

void DesktopNotifier::close(size_t slot)
{
    // Comes before the id test: while a source's first call is pending its id is still 0, yet the
    // message waiting behind it must go.
    m_next[slot].reset();
    if (m_ids[slot] == 0)
        return;
    QDBusMessage call
        = QDBusMessage::createMethodCall(kService, kPath, kInterface, u"CloseNotification"_s);
    // Zeroed at once, without waiting for NotificationClosed, so a repeated close() sends nothing.
    call << std::exchange(m_ids[slot], 0);
    // A service that has gone away is not started again just to close.
    call.setAutoStartService(false);
    QDBusConnection::sessionBus().send(call);
}
