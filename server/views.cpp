#include "views.h"

#include "timetext.h"

namespace xw::views {

using nlohmann::json;

json account(const Member& m, std::int64_t now)
{
    return {
        { "acc", m.acc },
        { "account", m.acc },
        { "nick", m.nick },
        { "role", m.role(now) },
        { "coin", m.coin },
        { "fish", m.fish },
        { "title", m.title },
        { "level", m.level() },
        { "exp", m.exp },
        { "win", m.streak },
        { "wins", m.wins },
        { "memberUntil", m.memberUntil > now ? dateText(m.memberUntil) : std::string() },
    };
}

json rankEntry(const Member& m)
{
    return {
        { "acc", m.acc },
        { "nick", m.nick },
        { "title", m.title },
        { "coin", m.coin },
        { "win", m.streak },
        { "wins", m.wins },
        { "level", m.level() },
    };
}

json chatLine(const Post& p)
{
    return {
        { "id", p.id },
        { "acc", p.acc },
        { "nick", p.nick },
        { "title", p.title },
        { "text", p.text },
        { "time", clockText(p.at) },
        { "at", p.at },
    };
}

json boardPost(const Post& p)
{
    auto out = chatLine(p);
    out["time"] = dateTimeText(p.at);
    return out;
}

json directMessage(const DirectMessage& d)
{
    return {
        { "id", d.id },
        { "from", d.from },
        { "acc", d.from },
        { "to", d.to },
        { "text", d.text },
        { "time", dateTimeText(d.at) },
    };
}

json shopItem(const ShopItem& item)
{
    return {
        { "id", item.id },
        { "name", item.name },
        { "desc", item.description },
        { "price", item.price },
        { "kind", item.kind },
    };
}

json room(const Room& r)
{
    return {
        { "id", r.id },
        { "host", r.host },
        { "guest", r.guest },
        { "black", r.host },
        { "white", r.guest },
        { "state", r.state },
        { "turn", r.turn },
        { "winner", r.winner },
        { "board", r.board },
        { "moves", r.moves },
        { "lastMove", r.lastMove },
    };
}

json logEntry(const LogEntry& e)
{
    return {
        { "id", e.id },
        { "time", dateTimeText(e.at) },
        { "acc", e.acc },
        { "action", e.action },
        { "text", e.text },
    };
}

} // namespace xw::views
