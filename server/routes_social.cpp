/*
 * Serves what members do with each other: the message board, who is online, friends, private
 * messages and the ranking. Handlers that write check their input first, ask the rate limiter
 * where there is one, and only then insert. Friend requests and private messages share partner(),
 * which settles who the other account is or fills in the refusal to return. Online state comes
 * from the service's presence record, while the rest is read from the repository. Replies to a new
 * post or message are built from the values just stored, without reading them back.
 */
#include "input.h"
#include "routes.h"
#include "views.h"

#include <algorithm>

namespace xw {

namespace {

    // No shape is named here, unlike the account rule below, so the rule's default applies to free
    // text.
    const input::TextRule kTextRule { "内容", 200 };
    const input::TextRule kPartnerRule { "对方账号", 32, input::Shape::Name };
    constexpr int kBoardShown = 50;
    constexpr int kRankShown = 50;
    constexpr int kOnlineShown = 100;
    constexpr int kConversationShown = 100;

    Reply board(Call& call)
    {
        auto list = nlohmann::json::array();
        for (const auto& post : call.repo->latestBoard(kBoardShown))
            list.push_back(views::boardPost(post));
        return Reply::ok({ { "list", std::move(list) } });
    }

    // The text is checked before the limiter is asked, so a malformed post never reaches the
    // limiter.
    Reply postBoard(Call& call)
    {
        std::string error;
        const auto text = input::textField(call.body, "text", kTextRule, error);
        if (!text)
            return Reply::refuse(status::kBadRequest, error);
        const auto& me = call.me();
        if (!call.service.limits.boardPosts.take(me.acc, call.now))
            return Reply::refuse(status::kTooMany, "留言太频繁了，请稍后再试");
        // The insert supplies the id; the other fields repeat what is already known, so the new
        // post has the same view as those in the list.
        Post post { call.repo->insertBoard(me.acc, *text), me.acc, me.nick, me.title, *text,
            call.now };
        return Reply::ok({ { "id", post.id }, { "post", views::boardPost(post) } });
    }

    Reply online(Call& call)
    {
        auto list = nlohmann::json::array();
        // Presence holds only accounts, so each one is looked up for its nick and title. An
        // account without a member row is skipped and does not count towards the limit.
        for (const auto& acc : call.service.presence.since(call.now - rules::kOnlineSeconds)) {
            if (list.size() >= kOnlineShown)
                break;
            if (auto m = call.repo->member(acc)) {
                list.push_back({ { "acc", m->acc }, { "nick", m->nick }, { "title", m->title },
                    { "status",
                        call.repo->isPlaying(acc, call.now - call.service.moveTimeout)
                            ? "对局中"
                            : "在线" } });
            }
        }
        return Reply::ok({ { "list", std::move(list) } });
    }

    // Answers with two lists: the caller's friends, and the members whose requests are addressed
    // to the caller. The presence list is fetched once and searched for each friend, so a friend's
    // status here is online or offline, without the playing state that online() shows.
    Reply friends(Call& call)
    {
        const auto onlineSince = call.now - rules::kOnlineSeconds;
        const auto online = call.service.presence.since(onlineSince);
        auto list = nlohmann::json::array();
        for (const auto& m : call.repo->friendsOf(call.acc)) {
            const bool on = std::find(online.begin(), online.end(), m.acc) != online.end();
            list.push_back({ { "acc", m.acc }, { "nick", m.nick }, { "title", m.title },
                { "status", on ? "在线" : "离线" } });
        }
        auto requests = nlohmann::json::array();
        for (const auto& m : call.repo->requestsTo(call.acc))
            requests.push_back({ { "acc", m.acc }, { "nick", m.nick }, { "title", m.title } });
        return Reply::ok({ { "list", std::move(list) }, { "requests", std::move(requests) } });
    }

    // A partner account that exists and is not the caller.
    std::optional<std::string> partner(
        Call& call, std::string_view raw, const char* selfRefusal, Reply& refusal)
    {
        std::string error;
        auto acc = input::text(raw, kPartnerRule, error);
        if (!acc) {
            refusal = Reply::refuse(status::kBadRequest, error);
            return std::nullopt;
        }
        if (*acc == call.acc) {
            refusal = Reply::refuse(status::kBadRequest, selfRefusal);
            return std::nullopt;
        }
        if (!call.repo->member(*acc)) {
            refusal = Reply::refuse(status::kNotFound, "没有这个账号");
            return std::nullopt;
        }
        return acc;
    }

    // A missing key and a null both give an empty string, which partner() then judges by its rule.
    // wrongType is only ever raised, never cleared, so one flag can cover several calls; the
    // caller must start it at false.
    std::string textOrEmpty(const nlohmann::json& body, const char* key, bool& wrongType)
    {
        const auto it = body.find(key);
        if (it == body.end() || it->is_null())
            return {};
        if (!it->is_string()) {
            wrongType = true;
            return {};
        }
        return it->get<std::string>();
    }

    // A link has a direction, so both are looked up: a request from A to B is stored apart from
    // one from B to A. Accepted in either direction means friends. If B has already asked A, A's
    // own request accepts that link instead of adding a second one.
    Reply friendRequest(Call& call)
    {
        bool wrongType = false;
        const auto raw = textOrEmpty(call.body, "target", wrongType);
        if (wrongType)
            return Reply::refuse(status::kBadRequest, "对方账号格式不对，应为文本");
        Reply refusal;
        const auto target = partner(call, raw, "不能添加自己为好友", refusal);
        if (!target)
            return refusal;
        const auto& me = call.acc;
        const auto mine = call.repo->friendLink(me, *target);
        const auto theirs = call.repo->friendLink(*target, me);
        if ((mine && mine->accepted) || (theirs && theirs->accepted))
            return Reply::refuse(status::kConflict, "你们已经是好友了");
        // Comes before the check of their request, so a caller with a pending request is told to
        // wait.
        if (mine)
            return Reply::refuse(status::kConflict, "已经发过好友申请了，请等对方同意");
        if (theirs) {
            // Both asked: that is an agreement.
            call.repo->acceptFriend(*target, me);
            return Reply::ok(
                { { "accepted", true }, { "message", "对方也申请过，你们已成为好友" } });
        }
        call.repo->insertFriendRequest(me, *target);
        return Reply::ok({ { "accepted", false }, { "message", "好友申请已发送" } });
    }

    Reply messages(Call& call)
    {
        Reply refusal;
        const auto with = partner(call, call.query("with"), "不能和自己私信", refusal);
        if (!with)
            return refusal;
        auto list = nlohmann::json::array();
        for (const auto& d : call.repo->conversation(call.acc, *with, kConversationShown))
            list.push_back(views::directMessage(d));
        return Reply::ok({ { "messages", std::move(list) } });
    }

    // The recipient may be given as "to" or as "with". If both are filled they must match; if only
    // one is, that one is used, and if neither is, partner() gets an empty string. The limiter
    // comes last, so a refused recipient or text never reaches it.
    Reply sendMessage(Call& call)
    {
        bool wrongType = false;
        const auto to = textOrEmpty(call.body, "to", wrongType);
        const auto with = textOrEmpty(call.body, "with", wrongType);
        if (wrongType)
            return Reply::refuse(status::kBadRequest, "对方账号格式不对，应为文本");
        if (!to.empty() && !with.empty() && to != with)
            return Reply::refuse(status::kBadRequest, "收信人前后不一致");
        Reply refusal;
        const auto target = partner(call, to.empty() ? with : to, "不能给自己发私信", refusal);
        if (!target)
            return refusal;
        std::string error;
        const auto text = input::textField(call.body, "text", kTextRule, error);
        if (!text)
            return Reply::refuse(status::kBadRequest, error);
        if (!call.service.limits.directMessages.take(call.acc, call.now))
            return Reply::refuse(status::kTooMany, "私信发得太快了，请稍后再试");
        const DirectMessage d { call.repo->insertDirect(call.acc, *target, *text), call.acc,
            *target, *text, call.now };
        return Reply::ok({ { "id", d.id }, { "message", views::directMessage(d) } });
    }

    // The key is held to three known words before it is passed to the repository, so ranked()
    // never sees other text from the query. A missing or misspelt key is refused rather than given
    // a default.
    Reply rank(Call& call)
    {
        const auto by = call.query("by");
        if (by != "coin" && by != "win" && by != "level")
            return Reply::refuse(status::kBadRequest, "排行方式只能是 coin、win 或 level");
        auto list = nlohmann::json::array();
        for (const auto& m : call.repo->ranked(by, kRankShown))
            list.push_back(views::rankEntry(m));
        return Reply::ok({ { "by", by }, { "list", std::move(list) } });
    }

} // namespace

void addSocialRoutes(std::vector<Route>& routes)
{
    routes.push_back({ "GET", "/api/board", Access::Member, Tx::Read, board });
    routes.push_back({ "POST", "/api/board", Access::Member, Tx::Write, postBoard });
    routes.push_back({ "GET", "/api/online", Access::Member, Tx::Read, online });
    routes.push_back({ "GET", "/api/friends", Access::Member, Tx::Read, friends });
    routes.push_back({ "POST", "/api/friends/request", Access::Member, Tx::Write, friendRequest });
    routes.push_back({ "GET", "/api/messages", Access::Member, Tx::Read, messages });
    routes.push_back({ "POST", "/api/messages", Access::Member, Tx::Write, sendMessage });
    routes.push_back({ "GET", "/api/rank", Access::Public, Tx::Read, rank });
}

} // namespace xw
