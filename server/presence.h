// Who was seen recently. On one machine it is kept in memory only: it is rebuilt within
// minutes after a restart and is not worth a disk write on every request. When instances
// share a database, each one also writes there whom it saw: a member's first sighting at once,
// then at most once a minute, together with whatever else waits; and it asks the database
// who is online.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace xw {

class Database;

class Presence {
public:
    explicit Presence(Database* shared = nullptr)
        : m_shared(shared)
    {
    }
    void seen(const std::string& acc, std::int64_t now);
    // Accounts seen at or after `since`, most recent first.
    std::vector<std::string> since(std::int64_t since);

    // How stale a member's shared sighting may grow (seconds); far below the online window.
    static constexpr std::int64_t kShareEvery = 60;

private:
    // Writes what waits; skipped when another thread is at it, unless forced.
    void share(bool force);

    Database* m_shared;
    mutable std::mutex m_mutex;
    std::unordered_map<std::string, std::int64_t> m_lastSeen;
    std::unordered_map<std::string, std::int64_t> m_unshared; // waiting to be written
    std::unordered_map<std::string, std::int64_t> m_sharedAt; // as last written
    std::mutex m_sharing;
};

} // namespace xw
