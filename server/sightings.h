// Things seen recently (members, rooms), told to the database from a thread of its own and never
// on a request's way: a key's first sighting at once, then at most once every `every` seconds,
// whatever waits going together in one transaction.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace xw {

class Connection;
class Database;

class Sightings {
public:
    // Keys in order (two instances writing the same rows lock them in the same order).
    using Batch = std::vector<std::pair<std::string, std::int64_t>>;
    using Writer = std::function<void(Connection&, const Batch&)>;

    Sightings(Database& db, std::int64_t every, Writer writer);
    ~Sightings();
    Sightings(const Sightings&) = delete;
    Sightings& operator=(const Sightings&) = delete;

    void seen(const std::string& key, std::int64_t now);

private:
    void loop();
    bool write(const std::unordered_map<std::string, std::int64_t>& batch);

    Database& m_db;
    std::int64_t m_every;
    Writer m_writer;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::unordered_map<std::string, std::int64_t> m_unwritten; // due to be written
    std::unordered_map<std::string, std::int64_t> m_writtenAt; // as last written, recent ones
    std::int64_t m_sweptAt = 0;
    std::thread m_thread;
};

} // namespace xw
