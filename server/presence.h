// Who was seen recently. On one machine it is kept in memory only: it is rebuilt within
// minutes after a restart and is not worth a disk write on every request. When instances
// share a database, each one also tells the database whom it saw, from a thread of its own
// and never on a request's way: a member's first sighting at once, then at most once a minute,
// in one statement per batch; and it asks the database who is online.
#pragma once

#include "sightings.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace xw {

class Database;

class Presence {
public:
    explicit Presence(Database* shared = nullptr);
    ~Presence();
    Presence(const Presence&) = delete;
    Presence& operator=(const Presence&) = delete;

    void seen(const std::string& acc, std::int64_t now);
    // Accounts seen at or after `since`, most recent first.
    std::vector<std::string> since(std::int64_t since);

    // How stale a member's shared sighting may grow (seconds); far below the online window.
    static constexpr std::int64_t kShareEvery = 60;

private:
    Database* m_shared;
    std::mutex m_mutex;
    std::unordered_map<std::string, std::int64_t> m_lastSeen;
    std::optional<Sightings> m_sharing; // only when instances share the database
};

} // namespace xw
