#include "input.h"
#include "routes.h"
#include "views.h"

namespace xw {

namespace {

    const input::TextRule kTextRule { "内容", 200 };
    constexpr int kMaxLimit = 200;

    Reply chat(Call& call)
    {
        std::string error;
        const auto limit
            = input::integerQuery(call.query("limit"), "limit", 1, kMaxLimit, 80, error);
        if (!limit)
            return Reply::refuse(status::kBadRequest, error);
        auto messages = nlohmann::json::array();
        for (const auto& post : call.repo->latestChat(static_cast<int>(*limit)))
            messages.push_back(views::chatLine(post));
        return Reply::ok({ { "messages", std::move(messages) } });
    }

    Reply sendChat(Call& call)
    {
        std::string error;
        const auto text = input::textField(call.body, "text", kTextRule, error);
        if (!text)
            return Reply::refuse(status::kBadRequest, error);
        const auto& me = call.me();
        Post post { call.repo->insertChat(me.acc, *text), me.acc, me.nick, me.title, *text,
            call.now };
        return Reply::ok({ { "id", post.id }, { "message", views::chatLine(post) } });
    }

} // namespace

void addChatRoutes(std::vector<Route>& routes)
{
    routes.push_back({ "GET", "/api/chat", Access::Member, Tx::Read, chat });
    routes.push_back({ "POST", "/api/chat", Access::Member, Tx::Write, sendChat });
}

} // namespace xw
