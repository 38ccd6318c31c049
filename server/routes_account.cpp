/*
 * Signs members in and out and returns their own account. Login runs in steps, each of which can
 * end it: parse the form, look up past failures, refuse a locked client, space out the tries,
 * verify the password, and let login::issue answer.
 */
#include "crypto.h"
#include "login.h"
#include "routes.h"
#include "views.h"

namespace xw {

namespace {

    Reply signIn(Call& call)
    {
        auto parsed = login::parse(call.body);
        if (auto* refusal = std::get_if<Reply>(&parsed))
            return *refusal;
        const auto& form = std::get<login::Form>(parsed);
        auto& service = call.service;
        const auto seen = login::standing(service.db, call.now, form.acc, call.client);
        if (auto locked = login::lockedOut(seen.client, call.now))
            return *locked;
        // An account that many addresses guess at is checked at a growing distance: its owner
        // is slowed, never shut out, and the guessers get a handful of tries a minute.
        if (!call.delayed) {
            // The first pass only books a slot and answers with the wait; when the request comes
            // back, delayed is set and it goes on to the password. Without that flag it would book
            // again each time.
            const auto gap = login::spacing(seen.accountFailures, service.loginSpacing);
            if (gap.count() > 0) {
                const auto wait = service.logins.reserve(form.acc, gap, std::chrono::seconds(60));
                if (!wait)
                    return Reply::refuse(status::kTooMany, "该账号登录尝试太频繁，请稍后再试");
                return Reply::after(*wait);
            }
        }
        const bool good = login::verify(seen.hash, form.password);
        // Called for a wrong password too, with good telling it which.
        return login::issue(call, form, call.client, good);
    }

    Reply logout(Call& call)
    {
        call.repo->endSession(crypto::tokenDigest(call.token));
        return Reply::ok();
    }

    Reply me(Call& call)
    {
        return Reply::ok({ { "account", views::account(call.me(), call.now) } });
    }

} // namespace

void addAccountRoutes(std::vector<Route>& routes)
{
    routes.push_back({ "POST", "/api/login", Access::Public, Tx::Own, signIn });
    routes.push_back({ "POST", "/api/logout", Access::Member, Tx::Write, logout });
    routes.push_back({ "GET", "/api/me", Access::Member, Tx::Read, me });
}

} // namespace xw
