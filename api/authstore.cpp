#include "authstore.h"
#include "credentialstore.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace {

const QString accountKey = u"kl.account"_s;
// Set at sign-out until the credential store confirms that no token is left in it.
const QString signedOutKey = u"kl.signedOut"_s;
// Who is signed in: a digest of the token, kept at sign-in and removed at sign-out. The
// settings can always be written, while a credential store may refuse a removal, or report
// one done while a lock only hid the item: a token it still holds counts only when it matches.
const QString tokenDigestKey = u"kl.tokenDigest"_s;

QByteArray digestOf(const QString& token)
{
    return QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex();
}

void setTokenDigest(const std::optional<QString>& token)
{
    QSettings settings;
    if (token)
        settings.setValue(tokenDigestKey, digestOf(*token));
    else
        settings.remove(tokenDigestKey);
    settings.sync();
}

struct TokenCache {
    bool loaded = false;
    std::optional<QString> token;
};

TokenCache& cache()
{
    static TokenCache value;
    return value;
}

void setSignedOut(bool signedOut)
{
    QSettings settings;
    if (signedOut)
        settings.setValue(signedOutKey, true);
    else
        settings.remove(signedOutKey);
    settings.sync();
}

bool signedOut() { return QSettings().value(signedOutKey).toBool(); }

// Removes what a sign-out left in the credential store; the mark goes once that is confirmed.
void finishSignOut()
{
    CredentialStore::remove([](bool confirmed) {
        // A sign-in since then wrote a newer token and cleared the mark itself.
        if (confirmed && !cache().token)
            setSignedOut(false);
    });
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
        tokens.loaded = true;
        const QVariant recorded = QSettings().value(tokenDigestKey);
        if (signedOut()) {
            // The last sign-out was never confirmed by the credential store: it still holds.
            tokens.token = std::nullopt;
            finishSignOut();
        } else if (recorded.isValid()) {
            tokens.token = CredentialStore::read();
            if (tokens.token && digestOf(*tokens.token) != recorded.toByteArray())
                clear(); // not the sign-in recorded here: signed out, and the store cleaned up
        }
    }
    return tokens.token;
}

bool loggedIn()
{
    const std::optional<QString> stored = token();
    return stored && !stored->isEmpty();
}

void setToken(const QString& value, std::function<void(bool)> done)
{
    cache() = { true, value };
    setTokenDigest(value);
    CredentialStore::write(value, [value, done = std::move(done)](bool stored) {
        // The mark may go only once a newer token is really kept somewhere.
        if (stored && cache().token == value)
            setSignedOut(false);
        if (done)
            done(stored);
    });
}

void clear()
{
    cache() = { true, std::nullopt };
    setTokenDigest(std::nullopt);
    setAccount(std::nullopt);
    setSignedOut(true);
    finishSignOut();
}

void reloadForTesting()
{
    // Background work of the "old process" ends first, bounded like every store job.
    const QDeadlineTimer deadline(4 * CredentialStore::jobTimeout);
    while (CredentialStore::busy() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    cache() = {};
}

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
