// Password hashes (Argon2id), bearer tokens and other random values, all from libsodium.
#pragma once

#include <string>
#include <string_view>

namespace xw::crypto {

// Must run once before anything else here; false when libsodium cannot start.
bool init();

// An Argon2id hash in the standard encoded form ($argon2id$v=19$m=...).
std::string hashPassword(std::string_view password);
bool verifyPassword(const std::string& encodedHash, std::string_view password);
// Spends the same work as a real check, so an unknown account answers as slowly as a known one.
void burnPasswordCheck(std::string_view password);

// 256 random bits, URL-safe base64 without padding (43 characters).
std::string newToken();
// What the database keeps instead of the token: a BLAKE2b-256 digest in hex.
std::string tokenDigest(std::string_view token);

// `count` uniformly random decimal digits.
std::string randomDigits(int count);
// `count` random characters from an alphabet without look-alikes (no 0/O, 1/I/L).
std::string randomCodeChars(int count);

} // namespace xw::crypto
