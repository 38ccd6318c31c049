/*
 * Lists the shop's goods, sells them for coin, and turns redeem codes into coin and membership
 * days. The handlers work through the call's repository and return a refusal at the first check
 * that fails. Buying and redeeming both take the price or one use of the code before handing
 * anything out, then read the member again for the answer. addShopRoutes ties the handlers to
 * their paths.
 */
#include "input.h"
#include "routes.h"
#include "views.h"

#include <cctype>

namespace xw {

namespace {

    const input::TextRule kItemRule { "商品编号", 64, input::Shape::Name };
    const input::TextRule kCodeRule { "兑换码", 64, input::Shape::Name };

    Reply shop(Call& call)
    {
        auto items = nlohmann::json::array();
        for (const auto& item : call.repo->shopItems())
            items.push_back(views::shopItem(item));
        return Reply::ok({ { "items", std::move(items) } });
    }

    // A title can be owned only once, while other kinds may be bought again. With 250 coins and a
    // price of 300 the adjust is refused, and neither the inventory nor the title is touched.
    Reply buy(Call& call)
    {
        std::string error;
        const auto id = input::textField(call.body, "id", kItemRule, error);
        if (!id)
            return Reply::refuse(status::kBadRequest, error);
        const auto item = call.repo->shopItem(*id);
        if (!item)
            return Reply::refuse(status::kNotFound, "没有这件商品");
        const auto& acc = call.acc;
        if (item->kind == "title" && call.repo->inventoryCount(acc, item->id) > 0)
            return Reply::refuse(status::kConflict, "你已经拥有这个头衔了");
        // One conditional update takes the price; it fails as a whole when the coin is short.
        if (!call.repo->adjust(acc, -item->price, 0, "buy " + item->id))
            return Reply::refuse(status::kConflict, "猫币不足");
        call.repo->addInventory(acc, item->id);
        if (item->kind == "title")
            call.repo->setTitle(acc, item->name);
        // Read again because the price, and perhaps the title, has changed since the checks above.
        const auto after = call.repo->member(acc);
        return Reply::ok({ { "item", views::shopItem(*item) }, { "coin", after->coin },
            { "title", after->title } });
    }

    // Keeps the start and the end of a code, so the log shows which one without giving it away.
    std::string masked(const std::string& code)
    {
        // Up to six characters are hidden whole, since the four and two kept below would show them
        // all and a shorter size would wrap the subtraction. ABCD1234WXYZ comes out as
        // ABCD******YZ.
        if (code.size() <= 6)
            return std::string(code.size(), '*');
        return code.substr(0, 4) + std::string(code.size() - 6, '*') + code.substr(code.size() - 2);
    }

    std::string upperAscii(std::string text)
    {
        for (auto& ch : text) {
            // Only a to z change, so digits and the bytes of non-ASCII UTF-8 text pass through
            // untouched.
            if (ch >= 'a' && ch <= 'z')
                ch = static_cast<char>(ch - 'a' + 'A');
        }
        return text;
    }

    Reply redeem(Call& call)
    {
        std::string error;
        const auto raw = input::textField(call.body, "code", kCodeRule, error);
        if (!raw)
            return Reply::refuse(status::kBadRequest, error);
        const auto& acc = call.acc;
        // Failed tries are limited, so codes cannot be found by guessing.
        auto& failures = call.service.limits.failedRedeems;
        // Asked before the lookup, so a member over the limit is refused even with a valid code.
        // Only an unknown code is recorded as a failure; a malformed, repeated or used-up one is
        // not.
        if (failures.exhausted(acc, call.now))
            return Reply::refuse(status::kTooMany, "兑换失败次数太多，请 1 分钟后再试");
        const auto codeText = upperAscii(*raw); // codes are kept in upper case
        const auto code = call.repo->code(codeText);
        if (!code) {
            failures.record(acc, call.now);
            return Reply::refuse(status::kNotFound, "兑换码无效");
        }
        if (call.repo->redeemed(code->code, acc))
            return Reply::refuse(status::kConflict, "你已经用过这个兑换码了");
        if (!call.repo->useCode(code->code, acc))
            return Reply::refuse(status::kConflict, "兑换码已被用完");
        // A code may carry days alone; with zero coin the balance is not touched.
        if (code->coin > 0 && !call.repo->adjust(acc, code->coin, 0, "redeem"))
            return Reply::refuse(status::kConflict, "猫币余额已达上限，无法兑换");
        if (code->days > 0)
            call.repo->extendMembership(acc, code->days);
        call.repo->log(acc, "redeem",
            "兑换 " + masked(code->code) + "：+" + std::to_string(code->coin) + " 猫币，+"
                + std::to_string(code->days) + " 天会员");
        const auto after = call.repo->member(acc);
        return Reply::ok({ { "coin", code->coin }, { "days", code->days },
            { "account", views::account(*after, call.now) } });
    }

} // namespace

void addShopRoutes(std::vector<Route>& routes)
{
    routes.push_back({ "GET", "/api/shop", Access::Public, Tx::Read, shop });
    routes.push_back({ "POST", "/api/shop/buy", Access::Member, Tx::Write, buy });
    routes.push_back({ "POST", "/api/redeem", Access::Member, Tx::Write, redeem });
}

} // namespace xw
