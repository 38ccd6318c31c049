/*
 * Serves the latest chat messages and takes new ones. Reads go through a shared store of finished
 * answers, keyed by limit and valid for one chat version, so a poll that finds its answer there
 * builds nothing.
 */
#include "input.h"
#include "routes.h"
#include "views.h"

#include <memory>
#include <mutex>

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
        // Thousands of members poll the same few kilobytes every few seconds: they are built
        // once per version of the chat.
        auto& kept = call.service.chatAnswers;
        // Read before the messages and in the same transaction, so the answer is filed under the
        // version it shows.
        const auto version = call.repo->chatVersion();
        {
            std::lock_guard lock(kept.mutex);
            if (kept.version == version) {
                if (auto it = kept.byLimit.find(*limit); it != kept.byLimit.end())
                    return Reply::ready(it->second);
            }
        }
        auto messages = nlohmann::json::array();
        for (const auto& post : call.repo->latestChat(static_cast<int>(*limit)))
            messages.push_back(views::chatLine(post));
        auto answer = std::make_shared<const std::string>(
            Reply::ok({ { "messages", std::move(messages) } }).text());
        // The lock was free while the answer was built, so another request may have stored a newer
        // version meanwhile. An older answer is then not kept, though its caller still gets it.
        std::lock_guard lock(kept.mutex);
        if (version > kept.version) {
            kept.version = version;
            kept.byLimit.clear();
        }
        // Four different limits per version at most; further ones are built each time.
        if (version == kept.version && kept.byLimit.size() < 4)
            kept.byLimit.emplace(*limit, answer);
        return Reply::ready(answer);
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
