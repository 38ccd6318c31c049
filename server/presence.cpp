#include "presence.h"

#include <algorithm>

namespace xw {

void Presence::seen(const std::string& acc, std::int64_t now)
{
    std::lock_guard lock(m_mutex);
    m_lastSeen[acc] = now;
}

std::vector<std::string> Presence::since(std::int64_t since) const
{
    std::vector<std::pair<std::int64_t, std::string>> recent;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [acc, at] : m_lastSeen) {
            if (at >= since)
                recent.emplace_back(at, acc);
        }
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
