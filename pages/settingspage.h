#pragma once

#include "communitypage.h"

#include <functional>

class SoftButton;

// Refreshing the record, the version, and signing out on this device.
class SettingsPage : public CommunityPage {
    Q_OBJECT
public:
    // `makeLogin` makes the screen that replaces the whole stack after a sign-out (the app
    // shell's login screen; the shell sits above this layer).
    SettingsPage(const QString& title, const QString& subtitle, const QString& icon,
        std::function<Screen*()> makeLogin);

    void tapRefresh();
    void tapClear();
    // The "桌面通知" switch: tells of moves and chat lines while the window is in the background.
    void tapNotifications();
    SoftButton* notificationsSwitch() const { return m_notifications; }

protected:
    void viewDidLoad() override;

private:
    void showNotificationsSwitch();

    std::function<Screen*()> m_makeLogin;
    SoftButton* m_notifications = nullptr;
};
