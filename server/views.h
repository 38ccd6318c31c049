// JSON forms of the records, with exactly the keys the client reads (and a few more).
#pragma once

#include "model.h"

#include <nlohmann/json.hpp>

namespace xw::views {

nlohmann::json account(const Member& m, std::int64_t now);
nlohmann::json rankEntry(const Member& m);
nlohmann::json chatLine(const Post& p);
nlohmann::json boardPost(const Post& p);
nlohmann::json directMessage(const DirectMessage& d);
nlohmann::json shopItem(const ShopItem& item);
nlohmann::json room(const Room& r);
// The whole answer {"ok":true,"room":{...}}, the same text as Reply::ok with room(r), written
// straight out: rooms are polled by every player every second and a half.
std::string roomAnswer(const Room& r);
nlohmann::json logEntry(const LogEntry& e);

} // namespace xw::views
