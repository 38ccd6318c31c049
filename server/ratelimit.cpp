/*
 * Counts events per key within a sliding time window and refuses more than a set number. Without a
 * shared database, each key has a queue of times, oldest first, guarded by the mutex; with one,
 * the same rules run as SQL on rows marked with the limit's kind. Both forms forget expired events
 * before they decide on a new one.
 */
#include "ratelimit.h"

#include "database.h"

namespace xw {

RateLimit::RateLimit(int count, std::int64_t windowSeconds, std::string kind, Database* shared)
    : m_count(count)
    , m_window(windowSeconds)
    , m_kind(std::move(kind))
    , m_shared(shared)
{
}

std::int64_t RateLimit::sharedCount(const std::string& key, std::int64_t now)
{
    std::int64_t count = 0;
    m_shared->read([&](Connection& c) {
        // An event exactly one window old no longer counts: at now = 100 with a window of 60, time
        // 40 is out and 41 is in. forgetOld() draws the same line.
        auto s
            = c.prepare("SELECT COUNT(*) FROM rate_events WHERE kind = ? AND key = ? AND at > ?");
        s.with(m_kind, key, now - m_window);
        count = s.step() ? s.integer(0) : 0;
        return true;
    });
    return count;
}

bool RateLimit::sharedTake(const std::string& key, std::int64_t now, bool always)
{
    bool taken = false;
    m_shared->write([&](Connection& c) {
        c.prepare("DELETE FROM rate_events WHERE kind = ? AND key = ? AND at <= ?")
            .with(m_kind, key, now - m_window)
            .run();
        auto s = c.prepare("SELECT COUNT(*) FROM rate_events WHERE kind = ? AND key = ?");
        s.with(m_kind, key);
        const auto count = s.step() ? s.integer(0) : 0;
        s.run();
        taken = count < m_count;
        // record() passes `always` and stores the event even over the limit; take() stores it only
        // when there was room.
        if (taken || always)
            c.prepare("INSERT INTO rate_events(kind, key, at) VALUES (?, ?, ?)")
                .with(m_kind, key, now)
                .run();
        return true;
    });
    return taken;
}

void RateLimit::forgetOld(std::deque<std::int64_t>& events, std::int64_t now) const
{
    // Stops at the first live event, which relies on times being added in rising order.
    while (!events.empty() && events.front() <= now - m_window)
        events.pop_front();
}

// Keys whose window has passed are dropped now and then, so the map stays as small as the
// number of members active within one window.
void RateLimit::sweep(std::int64_t now)
{
    // The whole map is walked at most once per window, which keeps the cost off most calls.
    if (now - m_sweptAt < m_window)
        return;
    m_sweptAt = now;
    for (auto it = m_events.begin(); it != m_events.end();) {
        forgetOld(it->second, now);
        it = it->second.empty() ? m_events.erase(it) : std::next(it);
    }
}

bool RateLimit::exhausted(const std::string& key, std::int64_t now)
{
    if (m_shared)
        return sharedCount(key, now) >= m_count;
    std::lock_guard lock(m_mutex);
    // A lookup with find adds no empty entry for a key that is merely asked about.
    const auto it = m_events.find(key);
    if (it == m_events.end())
        return false;
    forgetOld(it->second, now);
    return static_cast<int>(it->second.size()) >= m_count;
}

void RateLimit::record(const std::string& key, std::int64_t now)
{
    if (m_shared) {
        sharedTake(key, now, true);
        return;
    }
    std::lock_guard lock(m_mutex);
    sweep(now);
    // Taken after the sweep, which may erase this key's entry.
    auto& events = m_events[key];
    forgetOld(events, now);
    events.push_back(now);
    // Only the newest m_count times matter for the limit, so repeated failures cannot grow the
    // queue without bound.
    while (static_cast<int>(events.size()) > m_count)
        events.pop_front();
}

bool RateLimit::take(const std::string& key, std::int64_t now)
{
    if (m_shared)
        return sharedTake(key, now, false);
    std::lock_guard lock(m_mutex);
    sweep(now);
    auto& events = m_events[key];
    forgetOld(events, now);
    // A refused try is not stored, so retrying does not prolong the wait.
    if (static_cast<int>(events.size()) >= m_count)
        return false;
    events.push_back(now);
    return true;
}

} // namespace xw
