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

std::string roomAnswer(const Room& r)
{
    // Keys in the order nlohmann::json writes them (sorted), texts through its escaping.
    auto text = [](const std::string& s) {
        return json(s).dump(-1, ' ', false, json::error_handler_t::replace);
    };
    std::string out;
    out.reserve(700);
    out += R"({"ok":true,"room":{"black":)";
    out += text(r.host);
    out += R"(,"board":[)";
    for (std::size_t i = 0; i < r.board.size(); ++i) {
        if (i)
            out += ',';
        out += std::to_string(r.board[i]);
    }
    out += R"(],"guest":)";
    out += text(r.guest);
    out += R"(,"host":)";
    out += text(r.host);
    out += R"(,"id":)";
    out += text(r.id);
    out += R"(,"lastMove":)";
    out += std::to_string(r.lastMove);
    out += R"(,"moves":)";
    out += std::to_string(r.moves);
    out += R"(,"state":)";
    out += text(r.state);
    out += R"(,"turn":)";
    out += std::to_string(r.turn);
    out += R"(,"white":)";
    out += text(r.guest);
    out += R"(,"winner":)";
    out += std::to_string(r.winner);
    out += "}}";
    return out;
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
