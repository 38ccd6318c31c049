#include "crypto.h"
#include "input.h"
#include "routes.h"
#include "views.h"

namespace xw {

namespace {

    constexpr std::int64_t kMaxFailures = 5;
    constexpr std::int64_t kFailureWindow = 15 * 60;
    constexpr std::int64_t kLockSeconds = 15 * 60;
    constexpr std::size_t kMaxPasswordBytes = 256;

    const input::TextRule kAccRule { "账号", 32, input::Shape::Name };

    // The client sends the same value under two names; both are accepted, but never two different.
    const nlohmann::json* either(
        const nlohmann::json& body, const char* a, const char* b, bool& clash)
    {
        const auto ia = body.find(a);
        const auto ib = body.find(b);
        const bool hasA = ia != body.end() && !ia->is_null();
        const bool hasB = ib != body.end() && !ib->is_null();
        clash = hasA && hasB && *ia != *ib;
        return hasA ? &*ia : hasB ? &*ib : nullptr;
    }

    std::string lockedText(std::int64_t seconds)
    {
        return "登录失败次数太多，请 " + std::to_string((seconds + 59) / 60) + " 分钟后再试";
    }

    Reply login(Call& call)
    {
        bool clash = false;
        const auto* accValue = either(call.body, "acc", "account", clash);
        if (clash)
            return Reply::refuse(status::kBadRequest, "账号字段前后不一致");
        std::string error;
        nlohmann::json accBody = nlohmann::json::object();
        if (accValue)
            accBody["acc"] = *accValue;
        const auto acc = input::textField(accBody, "acc", kAccRule, error);
        if (!acc)
            return Reply::refuse(status::kBadRequest, error);

        const auto* pwdValue = either(call.body, "pwd", "password", clash);
        if (clash)
            return Reply::refuse(status::kBadRequest, "密码字段前后不一致");
        if (!pwdValue || (pwdValue->is_string() && pwdValue->get_ref<const std::string&>().empty()))
            return Reply::refuse(status::kBadRequest, "密码不能为空");
        if (!pwdValue->is_string())
            return Reply::refuse(status::kBadRequest, "密码格式不对，应为文本");
        const auto& password = pwdValue->get_ref<const std::string&>();
        if (password.size() > kMaxPasswordBytes)
            return Reply::refuse(status::kBadRequest, "账号或密码错误");

        // The device fingerprint is informational: kept with the session, never trusted.
        std::string device;
        if (const auto it = call.body.find("deviceFingerprint");
            it != call.body.end() && !it->is_null()) {
            if (!it->is_string())
                return Reply::refuse(status::kBadRequest, "设备标识格式不对，应为文本");
            const auto raw = input::trimmed(it->get<std::string>());
            if (!raw.empty()) {
                const input::TextRule rule { "设备标识", 128 };
                auto checked = input::text(raw, rule, error);
                if (!checked)
                    return Reply::refuse(status::kBadRequest, error);
                device = *checked;
            }
        }

        auto& db = call.service.db;
        std::optional<std::string> hash;
        Throttle throttle;
        db.read([&](Connection& c) {
            Repository repo(c, call.now);
            hash = repo.passwordHash(*acc);
            throttle = repo.throttle(*acc);
            return true;
        });
        if (throttle.lockedUntil > call.now)
            return Reply::refuse(status::kTooMany, lockedText(throttle.lockedUntil - call.now));

        // The slow hash check runs outside any transaction so it never holds up other writers.
        bool good = false;
        if (hash)
            good = crypto::verifyPassword(*hash, password);
        else
            crypto::burnPasswordCheck(password);

        Reply reply;
        db.write([&](Connection& c) {
            Repository repo(c, call.now);
            auto t = repo.throttle(*acc);
            if (t.lockedUntil > call.now) {
                // Another attempt locked the account while this one was being checked.
                reply = Reply::refuse(status::kTooMany, lockedText(t.lockedUntil - call.now));
                return false;
            }
            if (!good) {
                if (call.now - t.windowStart >= kFailureWindow)
                    t = { 0, call.now, 0 };
                if (++t.failures >= kMaxFailures) {
                    t = { 0, call.now, call.now + kLockSeconds };
                    reply = Reply::refuse(
                        status::kTooMany, "账号或密码错误；连续失败次数太多，请 15 分钟后再试");
                } else {
                    reply = Reply::refuse(status::kUnauthorized, "账号或密码错误");
                }
                repo.saveThrottle(*acc, t);
                return true; // the failure itself must be kept
            }
            repo.clearThrottle(*acc);
            const auto token = crypto::newToken();
            repo.insertSession(crypto::tokenDigest(token), *acc, device);
            const auto member = repo.member(*acc);
            call.service.presence.seen(*acc, call.now);
            reply = Reply::ok(
                { { "token", token }, { "account", views::account(*member, call.now) } });
            return true;
        });
        return reply;
    }

    Reply me(Call& call)
    {
        return Reply::ok({ { "account", views::account(call.me(), call.now) } });
    }

} // namespace

void addAccountRoutes(std::vector<Route>& routes)
{
    routes.push_back({ "POST", "/api/login", Access::Public, Tx::Own, login });
    routes.push_back({ "GET", "/api/me", Access::Member, Tx::Read, me });
}

} // namespace xw
