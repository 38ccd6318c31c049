// What every handler may reach besides its request: storage, the clock and shared memory state.
#pragma once

#include "database.h"
#include "presence.h"
#include "ratelimit.h"
#include "timetext.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>

namespace xw {

struct IntegrityCache {
    std::mutex mutex;
    std::int64_t checkedAt = -1;
    bool ok = false;
    std::string detail;
};

struct Service {
    Service(Database& database, Clock now)
        : db(database)
        , clock(std::move(now))
    {
    }
    Database& db;
    Clock clock;
    Presence presence;
    IntegrityCache integrity;
    RateLimits limits;
};

} // namespace xw
