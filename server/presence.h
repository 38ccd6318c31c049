// Who was seen recently. Kept in memory only: it is rebuilt within minutes after a restart and
// is not worth a disk write on every request.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace xw {

class Presence {
public:
    void seen(const std::string& acc, std::int64_t now);
    // Accounts seen at or after `since`, most recent first.
    std::vector<std::string> since(std::int64_t since) const;

private:
    mutable std::mutex m_mutex;
    std::unordered_map<std::string, std::int64_t> m_lastSeen;
};

} // namespace xw
