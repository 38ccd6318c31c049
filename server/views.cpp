/*
 * Turns records into JSON key by key, without changing them; times become texts through the
 * timetext helpers. A room has two writers, one building a json value and one appending text
 * directly. Both must keep the same keys under the same conditions, so a change to one belongs in
 * the other too.
 */
#include "views.h"

#include "roomrules.h"

#include "timetext.h"

namespace xw::views {

using nlohmann::json;

// The account name goes out under two keys, acc and account. The caller supplies the time, which
// decides both the role and whether the membership still runs: memberUntil equal to now has
// already ended and gives an empty text.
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
    // Starts from the chat form and overwrites its short time with date and time, so a key added
    // to chatLine shows up here too.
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

// The host is also sent as black and the guest as white, whatever the game. Keys that only make
// sense for some games or states are left out rather than sent empty.
json room(const Room& r)
{
    json out = {
        { "id", r.id },
        { "game", roomrules::wire(r.game) },
        { "host", r.host },
        { "guest", r.guest },
        { "black", r.host },
        { "white", r.guest },
        { "state", roomrules::wire(r.state) },
        { "turn", r.turn },
        { "winner", r.winner },
        { "board", r.board },
        { "moves", r.moves },
        { "lastMove", r.lastMove },
    };
    if (r.state == RoomState::Done)
        out["reason"] = r.reason;
    if (r.game == RoomGame::Xiangqi)
        out["lastFrom"] = r.lastFrom;
    if (r.game == RoomGame::Go) {
        out["passes"] = r.passes;
        out["captures"] = { { "black", r.blackCaptures }, { "white", r.whiteCaptures } };
        // The score depends on the reason alone, not on the state, and roomAnswer tests the same.
        if (r.reason == "count")
            out["score"] = { { "black", r.blackScore }, { "white", r.whiteScore } };
    }
    return out;
}

// Keys are appended in alphabetical order, so a new key must go to its sorted place, not to the
// end: captures falls between board and game, lastFrom before lastMove. Optional keys bring their
// own leading comma, so leaving one out keeps the text valid.
std::string roomAnswer(const Room& r)
{
    // Keys in the order nlohmann::json writes them (sorted), texts through its escaping.
    auto text = [](std::string_view s) {
        // Bytes that are not valid UTF-8 become the replacement character; the default handler
        // would throw instead and lose the whole answer.
        return json(s).dump(-1, ' ', false, json::error_handler_t::replace);
    };
    auto pair = [](int black, int white) {
        return R"({"black":)" + std::to_string(black) + R"(,"white":)" + std::to_string(white)
            + "}";
    };
    const bool go = r.game == RoomGame::Go;
    std::string out;
    // Two characters per cell cover a single digit and its comma, so a 225-cell board reserves 850
    // bytes; longer content still fits, at the cost of a reallocation.
    out.reserve(400 + r.board.size() * 2);
    out += R"({"ok":true,"room":{"black":)";
    out += text(r.host);
    out += R"(,"board":[)";
    for (std::size_t i = 0; i < r.board.size(); ++i) {
        if (i)
            out += ',';
        out += std::to_string(r.board[i]);
    }
    out += ']';
    if (go)
        out += R"(,"captures":)" + pair(r.blackCaptures, r.whiteCaptures);
    out += R"(,"game":)" + text(roomrules::wire(r.game));
    out += R"(,"guest":)" + text(r.guest);
    out += R"(,"host":)" + text(r.host);
    out += R"(,"id":)" + text(r.id);
    if (r.game == RoomGame::Xiangqi)
        out += R"(,"lastFrom":)" + std::to_string(r.lastFrom);
    out += R"(,"lastMove":)" + std::to_string(r.lastMove);
    out += R"(,"moves":)" + std::to_string(r.moves);
    if (go)
        out += R"(,"passes":)" + std::to_string(r.passes);
    if (r.state == RoomState::Done)
        out += R"(,"reason":)" + text(r.reason);
    if (go && r.reason == "count")
        out += R"(,"score":)" + pair(r.blackScore, r.whiteScore);
    out += R"(,"state":)" + text(roomrules::wire(r.state));
    out += R"(,"turn":)" + std::to_string(r.turn);
    out += R"(,"white":)" + text(r.guest);
    out += R"(,"winner":)" + std::to_string(r.winner);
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
