/*
 * Wraps libsodium for passwords, tokens and random codes. Passwords get a slow, salted hash that
 * can only be verified; tokens get a fast digest that is the same each time and so can be looked
 * up. The hash cost is process-wide state that hashPassword reads at each call.
 */
#include "crypto.h"

#include <sodium.h>

#include <array>
#include <atomic>
#include <stdexcept>

namespace xw::crypto {

namespace {

    // At the standard cost each check takes some tens of milliseconds, which keeps a full thread
    // pool of logins within a few hundred MiB.
    std::atomic<unsigned long long> passes { kStandardHashCost.passes };
    std::atomic<std::size_t> bytes { kStandardHashCost.bytes };

} // namespace

void setHashCost(HashCost cost)
{
    passes = cost.passes;
    bytes = cost.bytes;
}

// sodium_init returns 1 when it has already run, so calling this again still succeeds.
bool init() { return sodium_init() >= 0; }

std::string hashPassword(std::string_view password)
{
    std::array<char, crypto_pwhash_STRBYTES> out {};
    if (crypto_pwhash_str_alg(out.data(), password.data(), password.size(), passes.load(),
            bytes.load(), crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        throw std::runtime_error("out of memory while hashing a password");
    // The buffer is larger than the text and zero-filled; the string ends at the first NUL.
    return std::string(out.data());
}

bool verifyPassword(const std::string& encodedHash, std::string_view password)
{
    // Salt and cost come from the encoded hash, so hashes made at an earlier cost still verify. A
    // malformed hash gives false.
    return crypto_pwhash_str_verify(encodedHash.c_str(), password.data(), password.size()) == 0;
}

void burnPasswordCheck(std::string_view password)
{
    // Made once, at the first call and with the cost set by then; a later setHashCost doesn't
    // change it.
    static const std::string decoy = hashPassword("decoy-password-never-matches");
    (void)verifyPassword(decoy, password);
}

std::string newToken()
{
    std::array<unsigned char, 32> raw {};
    randombytes_buf(raw.data(), raw.size());
    // 32 bytes give 43 characters plus the NUL, well within 64.
    std::array<char, 64> out {};
    sodium_bin2base64(
        out.data(), out.size(), raw.data(), raw.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    sodium_memzero(raw.data(), raw.size());
    return std::string(out.data());
}

std::string tokenDigest(std::string_view token)
{
    std::array<unsigned char, 32> digest {};
    crypto_generichash(digest.data(), digest.size(),
        reinterpret_cast<const unsigned char*>(token.data()), token.size(), nullptr, 0);
    std::array<char, 65> hex {};
    sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
    return std::string(hex.data());
}

std::string randomDigits(int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += static_cast<char>('0' + randombytes_uniform(10));
    return out;
}

std::string randomCodeChars(int count)
{
    static constexpr std::string_view alphabet = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";
    std::string out;
    // randombytes_uniform avoids the bias of a plain remainder: a byte modulo these 31 characters
    // would favour the first eight, as 256 is 8 × 31 + 8.
    for (int i = 0; i < count; ++i)
        out += alphabet[randombytes_uniform(static_cast<uint32_t>(alphabet.size()))];
    return out;
}

} // namespace xw::crypto
