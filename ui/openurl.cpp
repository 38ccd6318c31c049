#include "openurl.h"

#include <QDesktopServices>
#include <QUrl>

bool openExternalUrl(const QUrl& url)
{
    // Only web addresses leave the app: a file: or custom-scheme address could run or open
    // something local.
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()
        || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return false;
    return QDesktopServices::openUrl(url);
}
