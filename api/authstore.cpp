#include "authstore.h"
#include "credentialstore.h"

#include <QSettings>

using namespace Qt::StringLiterals;

namespace {

const QString accountKey = u"kl.account"_s;

// The token as last read or written; the credential store is asked once per process
// (a read can take a round trip over D-Bus), and every write goes through to it.
struct TokenCache {
    bool loaded = false;
    std::optional<QString> token;
};

TokenCache& cache()
{
    static TokenCache value;
    return value;
}

} // namespace

namespace AuthStore {

std::optional<Account> account()
{
    const QVariant stored = QSettings().value(accountKey);
    if (!stored.isValid())
        return std::nullopt;
    return Account::fromJsonBytes(stored.toByteArray());
}

void setAccount(std::optional<Account> value)
{
    QSettings settings;
    if (value)
        settings.setValue(accountKey, value->toJsonBytes());
    else
        settings.remove(accountKey);
}

std::optional<QString> token()
{
    TokenCache& tokens = cache();
    if (!tokens.loaded) {
        tokens.token = CredentialStore::read();
        tokens.loaded = true;
    }
    return tokens.token;
}

bool loggedIn()
{
    const std::optional<QString> stored = token();
    return stored && !stored->isEmpty();
}

void setToken(const QString& value)
{
    cache() = { true, value };
    CredentialStore::write(value);
}

void clear()
{
    cache() = { true, std::nullopt };
    CredentialStore::remove();
    setAccount(std::nullopt);
}

void reloadForTesting() { cache() = {}; }

void setCredentialStoreEnabledForTesting(bool enabled)
{
    CredentialStore::setKeychainEnabled(enabled);
}

} // namespace AuthStore

QString currentAccountName()
{
    const std::optional<Account> cached = AuthStore::account();
    return cached ? cached->name() : QString();
}
