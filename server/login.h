// Signing in, one step at a time: read the form, weigh the client's and the account's recent
// failures, check the password (slow, outside any transaction), then record the outcome.
#pragma once

#include "model.h"
#include "reply.h"

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <variant>

namespace xw {

class Database;
struct Call;

namespace login {

    inline constexpr std::int64_t kMaxFailures = 5; // from one address, then that address waits
    inline constexpr std::int64_t kFailureWindow = 15 * 60;
    inline constexpr std::int64_t kLockSeconds = 15 * 60;
    // Failures on one account from all addresses together before its checks are spaced apart.
    inline constexpr std::int64_t kSlowAfter = 10;

    struct Form {
        std::string acc;
        std::string password;
        std::string device; // informational: kept with the session, never trusted
    };

    // 1. The account, password and device of the body, or the refusal.
    std::variant<Form, Reply> parse(const nlohmann::json& body);

    // What is known of the account and of this client's tries before the check.
    struct Standing {
        std::optional<std::string> hash; // none: no such member
        Throttle client; // this address's failures on this account
        std::int64_t accountFailures = 0; // from every address within the window
    };

    // 2. Reads the standing in one transaction.
    Standing standing(
        Database& db, std::int64_t now, const std::string& acc, const std::string& address);
    // A refusal while this address is locked out of this account.
    std::optional<Reply> lockedOut(const Throttle& client, std::int64_t now);
    // How far apart the account's checks are kept: nothing below kSlowAfter failures, then
    // `unit`, doubling with every further ten, at most 30 s.
    std::chrono::milliseconds spacing(std::int64_t accountFailures, std::chrono::milliseconds unit);

    // 3. The password check; an unknown account costs the same.
    bool verify(const std::optional<std::string>& hash, const std::string& password);

    // 4. Records a failure for this address, or clears its failures and opens a session.
    Reply issue(Call& call, const Form& form, const std::string& address, bool good);

} // namespace login
} // namespace xw
