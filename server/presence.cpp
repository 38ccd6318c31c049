/*
 * Remembers when each account was last seen and lists the recent ones. Each sighting goes into a
 * map under the mutex and, with a shared database, also to a queue that writes batches. A query
 * merges the database's rows with the local map, keeps the later time for each account, then
 * filters and sorts.
 */
#include "presence.h"

#include "database.h"

#include <algorithm>

namespace xw {

namespace {

    // A PostgreSQL array literal of texts: every element quoted, so no name can change its shape.
    std::string textArray(const std::vector<const std::string*>& items)
    {
        // The names a and b"c give {"a","b\"c"}; no names give {}. A size above 1 means an element
        // already stands after the brace.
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
    if (!m_shared)
        return;
    m_sharing.emplace(*m_shared, kShareEvery, [](Connection& c, const Sightings::Batch& batch) {
        // Names and times are filled in one loop because unnest pairs the two arrays by position.
        // PostgreSQL refuses to update a row twice in one upsert, so a batch must name each
        // account once. GREATEST keeps an older sighting, written late, from moving the time back.
        std::vector<const std::string*> accs;
        std::string times = "{";
        for (const auto& [acc, at] : batch) {
            accs.push_back(&acc);
            times += (times.size() > 1 ? "," : "") + std::to_string(at);
        }
        times += "}";
        c.prepare("INSERT INTO presence(acc, seen_at) SELECT acc, seen_at FROM "
                  "unnest(?::text[], ?::bigint[]) AS seen(acc, seen_at) ON CONFLICT(acc) "
                  "DO UPDATE SET seen_at = GREATEST(presence.seen_at, excluded.seen_at)")
            .with(textArray(accs), times)
            .run();
    });
}

Presence::~Presence() = default;

void Presence::seen(const std::string& acc, std::int64_t now)
{
    {
        // The lock ends with this block, so it is not held while the sighting is handed on.
        std::lock_guard lock(m_mutex);
        m_lastSeen[acc] = now;
    }
    if (m_sharing)
        m_sharing->seen(acc, now);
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
            // An account missing from the database's rows starts at 0, so the local time wins.
            // With 100 in the database and 130 here, the result is 130.
            auto& best = seen[acc];
            best = std::max(best, at);
        }
    }
    std::vector<std::pair<std::int64_t, std::string>> recent;
    for (auto& [acc, at] : seen) {
        // The query filtered its rows already, but the local map also holds older sightings.
        if (at >= since)
            recent.emplace_back(at, acc);
    }
    // Equal times are ordered by account, so the result does not depend on the hash map's order.
    std::sort(recent.begin(), recent.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    std::vector<std::string> out;
    for (auto& entry : recent)
        out.push_back(std::move(entry.second));
    return out;
}

} // namespace xw
