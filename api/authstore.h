#pragma once

#include <api/account.h>

#include <QString>

#include <functional>
#include <optional>

// The sign-in state: the bearer token "kl.token" in the platform's credential store and
// the cached profile "kl.account" in the application settings. Main thread only.
//
// The token is read from its store once, at launch, and afterwards lives in memory; writes
// go to the store in the background. The settings, which can always be written, say who is
// signed in (a digest of the token, kept at sign-in and removed at sign-out): a token read
// from the credential store counts only when it matches, so a removal the store refused, or
// reported done while a lock only hid the item, never brings a session back.
namespace AuthStore {

std::optional<Account> account();
// Stores the record, or removes the cache when given nothing.
void setAccount(std::optional<Account> account);

// True when a non-empty token is stored.
bool loggedIn();
// The stored token; an empty text is a stored value of its own (see Api::refreshProfile).
// The first call reads the credential store (waiting at most its time limit).
std::optional<QString> token();
// Takes the token into use at once and stores it in the background; `done(false)` when no
// store could keep it (it then stays in use for this run only).
void setToken(const QString& token, std::function<void(bool stored)> done = {});

// Signs out locally: forgets the token and the cached account at once, for this run and
// the next ones.
void clear();

inline QString currentAccountName() { return ::currentAccountName(); }

// Test seams. Waits until background writes are done and forgets the in-memory copy, so
// the next read goes to the stores again, as in a new process.
void reloadForTesting();
// With false, the credential store is never asked and the owner-only file is used.
void setCredentialStoreEnabledForTesting(bool enabled);

} // namespace AuthStore
