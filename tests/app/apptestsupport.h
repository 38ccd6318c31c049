#pragma once

#include "screenshots.h"
#include "signout.h"
#include "testserver.h"
#include <api/account.h>
#include <api/api.h>
#include <api/authstore.h>
#include <app/appdelegate.h>
#include <app/homeviewcontroller.h>
#include <ui/fonts.h>
#include <ui/mainwindow.h>
#include <ui/navigationstack.h>
#include <ui/translations.h>

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QString>
#include <QTest>
#include <QWidget>

// Shared set-up of the app tests: isolated settings and credential item, the app's fonts and
// Qt's Chinese texts as in main(), and a signed-out start.
inline void initAppTest()
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("xingwan"));
    QCoreApplication::setApplicationName(QStringLiteral("xingwan"));
    installAppFonts();
    installQtChineseTexts();
}

// For the tests that walk the thirty screens there and back: a short slide (the slide itself
// is ui_navigation's).
inline void initScreenWalkTest()
{
    initAppTest();
    NavigationStack::setSlideMs(1);
}

// Launches the app as after an earlier sign-in (a kept token and account): the home screen in a
// shown, active window, or null when it did not come up.
inline HomeViewController* launchSignedIn(AppDelegate& delegate)
{
    AuthStore::setToken(QStringLiteral("tok"));
    AuthStore::setAccount(Account::fromJsonBytes(R"({"acc":"mimi","nick":"咪咪"})"));
    if (!delegate.didFinishLaunching() || !QTest::qWaitForWindowActive(delegate.window()))
        return nullptr;
    return qobject_cast<HomeViewController*>(delegate.window()->navigationStack()->top());
}

// A signed-in home screen in a shown window, the pages' requests answered by the recording
// loopback server and never leaving this machine.
struct SignedInHome {
    TestServer backend;
    AppDelegate delegate;
    HomeViewController* home = nullptr;

    bool start()
    {
        if (!backend.listen())
            return false;
        backend.setReply(R"({"ok":false,"msg":"演示后端"})");
        Api::setBaseForTesting(backend.base());
        home = launchSignedIn(delegate);
        return home && home->gridButtons().size() == 30;
    }
};
