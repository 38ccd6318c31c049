/*
 * Registers the desktop entry name and one icon holding four bundled PNG sizes from 48 to 256
 * pixels.
 */
#include "appidentity.h"

#include <QApplication>
#include <QIcon>

using namespace Qt::StringLiterals;

void installAppIdentity()
{
    QGuiApplication::setDesktopFileName(QStringLiteral(KL_APP_ID));
    QIcon icon;
    for (int size : { 48, 64, 128, 256 })
        icon.addFile(u":/icons/%1.png"_s.arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
}
