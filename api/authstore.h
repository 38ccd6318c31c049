#pragma once

#include "account.h"

#include <QString>

#include <optional>

// The sign-in state: the bearer token "kl.token" in the platform's credential store and
// the cached profile "kl.account" in the application settings. Main thread only.
namespace AuthStore {

std::optional<Account> account();
// Stores the record, or removes the cache when given nothing.
void setAccount(std::optional<Account> account);

// True when a non-empty token is stored.
bool loggedIn();
// The stored token; an empty text is a stored value of its own (see Api::refreshProfile).
std::optional<QString> token();
void setToken(const QString& token);

// Signs out locally: removes the token and the cached account.
void clear();

inline QString currentAccountName() { return ::currentAccountName(); }

// Test seams. Forgets the in-memory copy so the next read goes to the stores again, as
// in a new process.
void reloadForTesting();
// With false, the credential store is never asked and the owner-only file is used.
void setCredentialStoreEnabledForTesting(bool enabled);

} // namespace AuthStore
