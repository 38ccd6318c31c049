#pragma once

#include "screenshots.h"
#include "signout.h"
#include <api/account.h>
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
