// A second process for the sign-in store tests: it sees only what was persisted.
//   authstore_probe write <token>          store a token
//   authstore_probe check <token> [<name>] exit 0 when the stored token (and the cached
//                                          account's name) match; never prints them
//   authstore_probe absent                 exit 0 when no token is stored
//   authstore_probe signout                sign out, waiting for the stores to answer
#include "apitestsupport.h"
#include <api/authstore.h>

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    useIsolatedStores();
    const QStringList args = app.arguments();
    const QString command = args.value(1);
    if (command == QLatin1String("write") && args.size() == 3) {
        bool stored = false;
        AuthStore::setToken(args[2], [&stored](bool kept) { stored = kept; });
        AuthStore::reloadForTesting(); // waits for the background write, bounded
        return stored ? 0 : 1;
    }
    if (command == QLatin1String("signout")) {
        AuthStore::clear();
        AuthStore::reloadForTesting();
        return 0;
    }
    if (command == QLatin1String("check") && args.size() >= 3) {
        const bool tokenMatches = AuthStore::token() == args[2];
        const bool nameMatches = args.size() < 4 || currentAccountName() == args[3];
        return tokenMatches && nameMatches && AuthStore::loggedIn() ? 0 : 1;
    }
    if (command == QLatin1String("absent"))
        return AuthStore::token() ? 1 : 0;
    return 2;
}
