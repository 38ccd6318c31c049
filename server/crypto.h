// Password hashes (Argon2id), bearer tokens and other random values, all from libsodium.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace xw::crypto {

// Must run once before anything else here; false when libsodium cannot start.
bool init();

// The work of one Argon2id hash. Its settings go into the encoded hash, so a check always
// spends what its hash was made with.
struct HashCost {
    unsigned long long passes;
    std::size_t bytes;
};
// OWASP's recommended setting, the server's: 19 MiB, two passes.
inline constexpr HashCost kStandardHashCost { 2, 19u * 1024u * 1024u };
// The least libsodium takes. Only for tests that sign members up and in by the hundred and do
// not measure the checks themselves: there, hashing at the standard cost was three quarters
// of the CPU.
inline constexpr HashCost kLeastHashCost { 1, 8u * 1024u };
// The cost of the hashes made from now on, in the whole process; standard unless set.
void setHashCost(HashCost cost);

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
