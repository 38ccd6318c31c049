#pragma once

#include "screenshots.h"
#include "signout.h"
#include <api/authstore.h>
#include <ui/fonts.h>
#include <ui/translations.h>

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QString>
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
