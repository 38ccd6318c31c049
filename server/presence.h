// Who was seen recently. On one machine it is kept in memory only: it is rebuilt within
// minutes after a restart and is not worth a disk write on every request. When instances
// share a database, each one also tells the database whom it saw, from a thread of its own
// and never on a request's way: a member's first sighting at once, then at most once a minute,
// in one statement per batch; and it asks the database who is online.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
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
    void shareLoop();
    // Writes one batch; false when it could not (it is kept for the next round).
    bool share(std::unordered_map<std::string, std::int64_t>& batch);

    Database* m_shared;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::unordered_map<std::string, std::int64_t> m_lastSeen;
    std::unordered_map<std::string, std::int64_t> m_unshared; // due to be written
    std::unordered_map<std::string, std::int64_t> m_sharedAt; // as last written
    std::thread m_writer;
};

} // namespace xw
