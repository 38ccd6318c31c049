#include "presence.h"

#include "database.h"

#include <algorithm>

namespace xw {

void Presence::seen(const std::string& acc, std::int64_t now)
{
    bool due = false;
    {
        std::lock_guard lock(m_mutex);
        m_lastSeen[acc] = now;
        if (m_shared) {
            m_unshared[acc] = now;
            const auto shared = m_sharedAt.find(acc);
            due = shared == m_sharedAt.end() || now - shared->second >= kShareEvery;
        }
    }
    if (due)
        share(false);
}

void Presence::share(bool force)
{
    std::unique_lock sharing(m_sharing, std::try_to_lock);
    if (!sharing.owns_lock() && !force)
        return;
    if (!sharing.owns_lock())
        sharing.lock();
    std::unordered_map<std::string, std::int64_t> batch;
    {
        std::lock_guard lock(m_mutex);
        batch.swap(m_unshared);
    }
    if (batch.empty())
        return;
    try {
        m_shared->write([&](Connection& c) {
            for (const auto& [acc, at] : batch)
                c.prepare("INSERT INTO presence(acc, seen_at) VALUES (?1, ?2) ON CONFLICT(acc) "
                          "DO UPDATE SET seen_at = GREATEST(presence.seen_at, ?2)")
                    .with(acc, at)
                    .run();
            return true;
        });
        std::lock_guard lock(m_mutex);
        for (const auto& [acc, at] : batch)
            m_sharedAt[acc] = at;
    } catch (const std::exception&) {
        // Kept for the next try: presence is worth a retry, not a failed request.
        std::lock_guard lock(m_mutex);
        for (const auto& [acc, at] : batch)
            m_unshared.emplace(acc, at);
    }
}

std::vector<std::string> Presence::since(std::int64_t since)
{
    std::unordered_map<std::string, std::int64_t> seen;
    if (m_shared) {
        share(true); // what this instance saw counts too
        m_shared->read([&](Connection& c) {
            auto s = c.prepare("SELECT acc, seen_at FROM presence WHERE seen_at >= ?");
            s.with(since);
            while (s.step())
                seen[s.text(0)] = s.integer(1);
            return true;
        });
    }
    std::vector<std::pair<std::int64_t, std::string>> recent;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [acc, at] : m_lastSeen) {
            auto& best = seen[acc];
            best = std::max(best, at);
        }
    }
    for (auto& [acc, at] : seen) {
        if (at >= since)
            recent.emplace_back(at, acc);
    }
    std::sort(recent.begin(), recent.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    std::vector<std::string> out;
    for (auto& entry : recent)
        out.push_back(std::move(entry.second));
    return out;
}

} // namespace xw
