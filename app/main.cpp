#include "appdelegate.h"
#include "appidentity.h"

#include <ui/fonts.h>
#include <ui/translations.h>

#include <QApplication>

using namespace Qt::StringLiterals;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // The settings file and the credential store item are named after these.
    QCoreApplication::setOrganizationName(u"xingwan"_s);
    QCoreApplication::setApplicationName(u"xingwan"_s);
    installAppIdentity();
    installAppFonts();
    installQtChineseTexts();

    AppDelegate delegate;
    delegate.didFinishLaunching();
    return app.exec();
}
