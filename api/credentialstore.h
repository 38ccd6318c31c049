#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <optional>

// The bearer token's home: the platform's credential store (Secret Service on Linux),
// or, when no credential store answers, a file only its owner can read.
//
// Only the read at launch waits for an answer. Writes and removals run in the background,
// strictly one after another in the order asked (a removal can never overtake the write of
// a newer token), and report on the main thread when they are done.
class CredentialStore {
public:
    // Blocks for at most `jobTimeout`; meant for the one read at launch.
    static std::optional<QString> read();
    // `done(true)` once the token is kept by the credential store or the fallback file,
    // `done(false)` when neither could keep it.
    static void write(const QString& token, std::function<void(bool stored)> done = {});
    // The fallback file goes at once; `done(true)` once the credential store confirms that
    // no token is left there (also when there was none).
    static void remove(std::function<void(bool confirmed)> done = {});

    // True while writes or removals are still queued or running.
    static bool busy();

    static void setKeychainEnabled(bool enabled);
    // The file used when the credential store is unavailable.
    static QString fallbackPath();

    // A keyring that is locked (its unlock prompt waits for a person) or a bus that never
    // answers would otherwise keep the caller waiting forever.
    static constexpr std::chrono::milliseconds jobTimeout { 3000 };
};
