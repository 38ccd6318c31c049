/*
 * Gathers account and device actions as buttons above fixed version rows. The notification button
 * mirrors DesktopNotifier's setting: its check is read from there on load, a tap writes the new
 * check back, and the caption is derived from the check both times.
 */
#include "settingspage.h"

#include <api/api.h>
#include <ui/desktopnotifier.h>
#include <ui/navigationstack.h>
#include <ui/softbutton.h>

using namespace Qt::StringLiterals;

SettingsPage::SettingsPage(const QString& title, const QString& subtitle, const QString& icon,
    std::function<Screen*()> makeLogin)
    : CommunityPage(title, subtitle, icon)
    , m_makeLogin(std::move(makeLogin))
{
}

void SettingsPage::viewDidLoad()
{
    CommunityPage::viewDidLoad();
    softButton(u"刷新我的资料"_s, &SettingsPage::tapRefresh);
    softButton(u"清空本地缓存（重新登录）"_s, &SettingsPage::tapClear);
    // Made without a caption, since showNotificationsSwitch() sets it once the check is known.
    // setCheckable() has to come before setChecked(), which a button that is not checkable
    // ignores.
    m_notifications = softButton(QString(), &SettingsPage::tapNotifications);
    m_notifications->setCheckable(true);
    m_notifications->setChecked(DesktopNotifier::enabled());
    showNotificationsSwitch();
    kv(u"版本"_s, u"1.0.0（原生）"_s);
    kv(u"构建日期"_s, u"2026.11.13"_s);
    paragraph(u"这是星湾的 iOS 原生版：每一个界面都由原生界面工具绘制，不加载任何网页。"_s);
}

void SettingsPage::tapRefresh()
{
    Api::refreshProfile(this, [this](std::optional<Account>) { paragraph(u"资料已刷新 ✓"_s); });
}

void SettingsPage::tapClear()
{
    // Nothing is asked first; the backend is told without waiting for its answer.
    Api::signOut();
    // Without a stack or a login factory the sign-out still goes ahead, but no other screen
    // replaces this one.
    NavigationStack* stack = navigationStack();
    if (stack && m_makeLogin)
        stack->setScreens({ m_makeLogin() }, true);
}

// The button toggles its own check before the tap arrives; the setting follows it.
void SettingsPage::tapNotifications()
{
    // Needs viewDidLoad() to have run, as the button pointer is null until then.
    DesktopNotifier::setEnabled(m_notifications->isChecked());
    showNotificationsSwitch();
}

void SettingsPage::showNotificationsSwitch()
{
    m_notifications->setText(m_notifications->isChecked() ? u"桌面通知：开"_s : u"桌面通知：关"_s);
}
