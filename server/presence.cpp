#include "presence.h"

#include "database.h"

#include <algorithm>
#include <chrono>

namespace xw {

namespace {

    // A PostgreSQL array literal of texts: every element quoted, so no name can change its shape.
    std::string textArray(const std::vector<const std::string*>& items)
    {
        std::string out = "{";
        for (const auto* item : items) {
            if (out.size() > 1)
                out += ',';
            out += '"';
            for (const char c : *item) {
                if (c == '"' || c == '\\')
                    out += '\\';
                out += c;
            }
            out += '"';
        }
        return out + "}";
    }

} // namespace

Presence::Presence(Database* shared)
    : m_shared(shared)
{
    if (m_shared)
        m_writer = std::thread([this] { shareLoop(); });
}

Presence::~Presence()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_writer.joinable())
        m_writer.join();
}

void Presence::seen(const std::string& acc, std::int64_t now)
{
    std::lock_guard lock(m_mutex);
    m_lastSeen[acc] = now;
    if (!m_shared)
        return;
    const auto shared = m_sharedAt.find(acc);
    if (shared == m_sharedAt.end() || now - shared->second >= kShareEvery) {
        m_unshared[acc] = now;
        m_wake.notify_one();
    }
}

void Presence::shareLoop()
{
    // Batches go at most five times a second, whatever the number of members.
    constexpr auto kPause = std::chrono::milliseconds(200);
    std::unique_lock lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [&] { return m_stopping || !m_unshared.empty(); });
        if (m_stopping)
            return;
        std::unordered_map<std::string, std::int64_t> batch;
        batch.swap(m_unshared);
        lock.unlock();
        const bool written = share(batch);
        lock.lock();
        if (written) {
            for (const auto& [acc, at] : batch)
                m_sharedAt[acc] = at;
        } else {
            for (const auto& [acc, at] : batch)
                m_unshared.emplace(acc, at); // a newer sighting, if any, wins
        }
        m_wake.wait_for(lock, written ? kPause : kPause * 5, [&] { return m_stopping; });
    }
}

bool Presence::share(std::unordered_map<std::string, std::int64_t>& batch)
{
    // In name order, so two instances writing the same members lock their rows in the same
    // order and never wait on each other in a cycle.
    std::vector<const std::string*> accs;
    for (const auto& entry : batch)
        accs.push_back(&entry.first);
    std::sort(accs.begin(), accs.end(), [](const auto* a, const auto* b) { return *a < *b; });
    std::string times = "{";
    for (const auto* acc : accs)
        times += (times.size() > 1 ? "," : "") + std::to_string(batch.at(*acc));
    times += "}";
    try {
        m_shared->record([&](Connection& c) {
            c.prepare("INSERT INTO presence(acc, seen_at) SELECT acc, seen_at FROM "
                      "unnest(?::text[], ?::bigint[]) AS seen(acc, seen_at) ON CONFLICT(acc) "
                      "DO UPDATE SET seen_at = GREATEST(presence.seen_at, excluded.seen_at)")
                .with(textArray(accs), times)
                .run();
            return true;
        });
        return true;
    } catch (const std::exception&) {
        return false; // presence is worth a retry, never a failed request
    }
}

std::vector<std::string> Presence::since(std::int64_t since)
{
    std::unordered_map<std::string, std::int64_t> seen;
    if (m_shared) {
        m_shared->read([&](Connection& c) {
            auto s = c.prepare("SELECT acc, seen_at FROM presence WHERE seen_at >= ?");
            s.with(since);
            while (s.step())
                seen[s.text(0)] = s.integer(1);
            return true;
        });
    }
    {
        // What this instance saw and has not written yet counts too.
        std::lock_guard lock(m_mutex);
        for (const auto& [acc, at] : m_lastSeen) {
            auto& best = seen[acc];
            best = std::max(best, at);
        }
    }
    std::vector<std::pair<std::int64_t, std::string>> recent;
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
