#pragma once

#include <QDir>
#include <QString>
#include <QWidget>

// Where the tests leave screenshots for people to look at: $KL_SCREENSHOT_DIR (the build's
// screenshots folder under ctest), else a folder in the system's temporary directory.
inline QString screenshotDir()
{
    QString dir = qEnvironmentVariable("KL_SCREENSHOT_DIR");
    if (dir.isEmpty())
        dir = QDir::temp().filePath(QStringLiteral("xingwan-screenshots"));
    QDir().mkpath(dir);
    return dir;
}

// Saves a grab of `widget` as <name>.png in screenshotDir(); false when it could not.
inline bool saveScreenshot(QWidget* widget, const QString& name)
{
    return widget->grab().save(QDir(screenshotDir()).filePath(name + QStringLiteral(".png")));
}
