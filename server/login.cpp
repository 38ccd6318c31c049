/*
 * Turns a sign-in body into a checked form, reads the account's hash and failure counts, and turns
 * the outcome of the password check into a reply. The check runs between two transactions, so the
 * Throttle read by standing() may be out of date when issue() starts; issue() therefore reads it
 * again inside its write and decides from that copy. Locks belong to one pair of account and
 * address, while the account-wide count only feeds spacing(), which slows checks and refuses
 * nobody.
 */
#include "login.h"

#include "crypto.h"
#include "database.h"
#include "input.h"
#include "repository.h"
#include "router.h"
#include "views.h"

#include <nlohmann/json.hpp>

namespace xw::login {

namespace {

    constexpr std::size_t kMaxPasswordBytes = 256;
    const input::TextRule kAccRule { "账号", 32, input::Shape::Name };

    // The client sends the same value under two names; both are accepted, but never two
    // different ones.
    const nlohmann::json* either(
        const nlohmann::json& body, const char* a, const char* b, bool& clash)
    {
        // A null counts as absent, so {"acc": null, "account": "x"} yields "x" without a clash.
        // The flag is assigned on each call, which lets parse() reuse one variable for both
        // fields.
        const auto ia = body.find(a);
        const auto ib = body.find(b);
        const bool hasA = ia != body.end() && !ia->is_null();
        const bool hasB = ib != body.end() && !ib->is_null();
        clash = hasA && hasB && *ia != *ib;
        return hasA ? &*ia : hasB ? &*ib : nullptr;
    }

    std::string lockedText(std::int64_t seconds)
    {
        // Rounds up, so the text never promises too short a wait: 61 seconds give (61 + 59) / 60 =
        // 2 minutes, and 1 second gives 1.
        return "登录失败次数太多，请 " + std::to_string((seconds + 59) / 60) + " 分钟后再试";
    }

    std::optional<std::string> device(const nlohmann::json& body, std::string& error)
    {
        const auto it = body.find("deviceFingerprint");
        if (it == body.end() || it->is_null())
            return std::string();
        if (!it->is_string()) {
            error = "设备标识格式不对，应为文本";
            return std::nullopt;
        }
        const auto raw = input::trimmed(it->get_ref<const std::string&>());
        // A blank device is as good as a missing one. It must be caught here, because input::text
        // refuses empty text and would fail the whole sign-in.
        if (raw.empty())
            return std::string();
        return input::text(raw, { "设备标识", 128 }, error);
    }

} // namespace

std::variant<Form, Reply> parse(const nlohmann::json& body)
{
    bool clash = false;
    const auto* accValue = either(body, "acc", "account", clash);
    if (clash)
        return Reply::refuse(status::kBadRequest, "账号字段前后不一致");
    std::string error;
    std::optional<std::string> acc;
    if (!accValue)
        error = "账号不能为空";
    else if (!accValue->is_string())
        error = "账号格式不对，应为文本";
    else
        acc = input::text(accValue->get_ref<const std::string&>(), kAccRule, error);
    if (!acc)
        return Reply::refuse(status::kBadRequest, error);

    const auto* pwdValue = either(body, "pwd", "password", clash);
    if (clash)
        return Reply::refuse(status::kBadRequest, "密码字段前后不一致");
    // Only a truly empty password is refused; it is not trimmed, so spaces are part of it. The
    // type is tested before get_ref, which throws on a value that is not a string.
    if (!pwdValue || (pwdValue->is_string() && pwdValue->get_ref<const std::string&>().empty()))
        return Reply::refuse(status::kBadRequest, "密码不能为空");
    if (!pwdValue->is_string())
        return Reply::refuse(status::kBadRequest, "密码格式不对，应为文本");
    const auto& password = pwdValue->get_ref<const std::string&>();
    // Counted in bytes, so a Chinese character in UTF-8 uses three. The limit bounds the input
    // before any hashing.
    if (password.size() > kMaxPasswordBytes)
        return Reply::refuse(status::kBadRequest, "账号或密码错误");

    auto fingerprint = device(body, error);
    if (!fingerprint)
        return Reply::refuse(status::kBadRequest, error);
    return Form { *acc, password, *fingerprint };
}

Standing standing(
    Database& db, std::int64_t now, const std::string& acc, const std::string& address)
{
    Standing s;
    db.read([&](Connection& c) {
        Repository repo(c, now);
        s.hash = repo.passwordHash(acc);
        s.client = repo.throttle(acc, address);
        s.accountFailures = repo.accountFailures(acc, now - kFailureWindow);
        return true;
    });
    return s;
}

std::optional<Reply> lockedOut(const Throttle& client, std::int64_t now)
{
    // The lock ends at the very second lockedUntil names, and the default 0 means not locked.
    if (client.lockedUntil > now)
        return Reply::refuse(status::kTooMany, lockedText(client.lockedUntil - now));
    return std::nullopt;
}

std::chrono::milliseconds spacing(std::int64_t accountFailures, std::chrono::milliseconds unit)
{
    constexpr std::chrono::milliseconds kLongest { 30000 };
    if (accountFailures < kSlowAfter)
        return std::chrono::milliseconds(0);
    // With a unit of 1 s, 10 to 19 failures give 1 s, 35 give 25 / 10 = 2 doublings or 4 s, and 60
    // give 32 s, cut to 30. The cap of 16 keeps the shift small however high the count climbs.
    const auto doublings = std::min<std::int64_t>((accountFailures - kSlowAfter) / 10, 16);
    return std::min(kLongest, unit * (std::int64_t(1) << doublings));
}

bool verify(const std::optional<std::string>& hash, const std::string& password)
{
    if (hash)
        return crypto::verifyPassword(*hash, password);
    crypto::burnPasswordCheck(password);
    return false;
}

Reply issue(Call& call, const Form& form, const std::string& address, bool good)
{
    Reply reply;
    call.service.db.write([&](Connection& c) {
        Repository repo(c, call.now);
        auto t = repo.throttle(form.acc, address);
        // A correct password is refused here too. Nothing has been written yet, so returning false
        // to roll back loses nothing.
        if (auto locked = lockedOut(t, call.now)) {
            // Another try from this address locked it while this one was being checked.
            reply = *locked;
            return false;
        }
        if (!good) {
            // The window is fixed from its first failure and does not slide. A lock lasts as long
            // as a window, so it never ends before its window does: started at 1000 and locked at
            // 1300, it opens at 2200, where 1200 >= 900 restarts the count.
            if (call.now - t.windowStart >= kFailureWindow)
                t = { 0, call.now, 0 };
            if (++t.failures >= kMaxFailures) {
                t = { t.failures, t.windowStart, call.now + kLockSeconds };
                reply = Reply::refuse(
                    status::kTooMany, "账号或密码错误；连续失败次数太多，请 15 分钟后再试");
            } else {
                reply = Reply::refuse(status::kUnauthorized, "账号或密码错误");
            }
            repo.saveThrottle(form.acc, address, t);
            return true; // the failure itself must be kept
        }
        repo.clearThrottle(form.acc, address);
        const auto token = crypto::newToken();
        // The session is stored under the token's digest; the token itself leaves only in the
        // reply.
        repo.insertSession(crypto::tokenDigest(token), form.acc, form.device);
        const auto member = repo.member(form.acc);
        call.service.presence.seen(form.acc, call.now);
        reply = Reply::ok({ { "token", token }, { "account", views::account(*member, call.now) } });
        return true;
    });
    return reply;
}

} // namespace xw::login
