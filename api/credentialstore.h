#pragma once

#include <QString>

#include <chrono>
#include <optional>

// The bearer token's home: the platform's credential store (Secret Service on Linux),
// or, when no credential store answers, a file only its owner can read.
class CredentialStore {
public:
    static std::optional<QString> read();
    static void write(const QString& token);
    static void remove();

    static void setKeychainEnabled(bool enabled);
    // The file used when the credential store is unavailable.
    static QString fallbackPath();

    // A keyring that is locked (its unlock prompt waits for a person) or a bus that never
    // answers would otherwise block the caller forever.
    static constexpr std::chrono::milliseconds jobTimeout { 3000 };
};
