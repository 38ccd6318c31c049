#include "sightings.h"

#include "database.h"

#include <algorithm>
#include <chrono>

namespace xw {

Sightings::Sightings(Database& db, std::int64_t every, Writer writer)
    : m_db(db)
    , m_every(every)
    , m_writer(std::move(writer))
    , m_thread([this] { loop(); })
{
}

Sightings::~Sightings()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void Sightings::seen(const std::string& key, std::int64_t now)
{
    std::lock_guard lock(m_mutex);
    // A sighting older than `every` is due again anyway: forgetting it keeps the map to what
    // was seen within the last interval.
    if (now - m_sweptAt >= m_every) {
        m_sweptAt = now;
        std::erase_if(
            m_writtenAt, [&](const auto& entry) { return now - entry.second >= m_every; });
    }
    const auto written = m_writtenAt.find(key);
    if (written == m_writtenAt.end() || now - written->second >= m_every) {
        auto& due = m_unwritten[key];
        due = std::max(due, now);
        m_wake.notify_one();
    }
}

void Sightings::loop()
{
    // Batches go at most five times a second, however many keys are seen.
    constexpr auto kPause = std::chrono::milliseconds(200);
    std::unique_lock lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [&] { return m_stopping || !m_unwritten.empty(); });
        if (m_stopping)
            return;
        std::unordered_map<std::string, std::int64_t> batch;
        batch.swap(m_unwritten);
        lock.unlock();
        const bool written = write(batch);
        lock.lock();
        for (const auto& [key, at] : batch) {
            if (written)
                m_writtenAt[key] = at;
            else
                m_unwritten.emplace(key, at); // a newer sighting, if any, wins
        }
        m_wake.wait_for(lock, written ? kPause : kPause * 5, [&] { return m_stopping; });
    }
}

bool Sightings::write(const std::unordered_map<std::string, std::int64_t>& batch)
{
    Batch ordered(batch.begin(), batch.end());
    std::sort(ordered.begin(), ordered.end());
    try {
        m_db.record([&](Connection& c) {
            m_writer(c, ordered);
            return true;
        });
        return true;
    } catch (const std::exception&) {
        return false; // a sighting is worth a retry, never a failed request
    }
}

} // namespace xw
