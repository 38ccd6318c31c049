// What every handler may reach besides its request: storage, the clock and shared memory state.
#pragma once

#include "database.h"
#include "logingate.h"
#include "model.h"
#include "presence.h"
#include "ratelimit.h"
#include "sightings.h"
#include "timetext.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

namespace xw {

struct IntegrityCache {
    std::mutex mutex;
    std::int64_t checkedAt = -1;
    bool ok = false;
    std::string detail;
};

// The chat as last answered, by limit: the same for every member until a message or a
// sender's name changes, which the database counts in its chat version.
struct ChatAnswers {
    std::mutex mutex;
    std::int64_t version = -1;
    std::map<std::int64_t, std::shared_ptr<const std::string>> byLimit;
};

// Room states as last answered: two players poll their room every second and a half, and it
// changes only on a join or a move. An answer is given again only for the very same state.
struct RoomAnswers {
    static constexpr std::size_t kMaxKept = 8192; // then the map starts over
    std::mutex mutex;
    std::unordered_map<std::string, std::pair<Room, std::shared_ptr<const std::string>>> byId;
};

// What the command line may tune of the service.
struct ServiceSettings {
    int loginsPerAddress = 3; // password checks one client address may have under way
    // The gap between checks on an account that many addresses guess at (doubling as they go).
    std::chrono::milliseconds loginSpacing { 1000 };
    std::int64_t moveTimeout = 600; // seconds a game in play waits for a move
};

struct Service {
    Service(Database& database, Clock now, ServiceSettings settings = {})
        : db(database)
        , clock(std::move(now))
        , presence(sharedState(database))
        , limits(sharedState(database))
        , logins(settings.loginsPerAddress)
        , loginSpacing(settings.loginSpacing)
        , moveTimeout(settings.moveTimeout)
        , roomSightings(database, kRoomSightingEvery, seeRooms)
    {
    }
    // What every instance must see alike lives in the database when instances share one.
    static Database* sharedState(Database& database)
    {
        return database.engine() == Engine::Postgres ? &database : nullptr;
    }
    // A room's last request is told to the database at most once a minute: it goes only after
    // half an hour without one.
    static constexpr std::int64_t kRoomSightingEvery = 60;
    static void seeRooms(Connection& c, const Sightings::Batch& batch);

    Database& db;
    Clock clock;
    Presence presence;
    IntegrityCache integrity;
    RateLimits limits;
    LoginGate logins;
    std::chrono::milliseconds loginSpacing;
    std::int64_t moveTimeout;
    Sightings roomSightings;
    ChatAnswers chatAnswers;
    RoomAnswers roomAnswers;
};

} // namespace xw
