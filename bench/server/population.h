// Members with sessions and one room per pair, written straight into the database: thousands of
// logins would spend minutes in password hashing before the first poll.
#pragma once

#include "loadclient.h"

#include <server/model.h>

#include <string>
#include <vector>

namespace xwbench {

struct Population {
    std::vector<LoadMember> members;
    std::vector<std::string> rooms; // one per pair, hosted by its first member
};

// Seeds the demo into `target` (a SQLite file or a PostgreSQL address) and adds `count`
// members, their rooms of `game`; throws when the database cannot be written.
Population populate(const std::string& target, int count, xw::RoomGame game = xw::RoomGame::Gomoku);

} // namespace xwbench
