// Per-member limits on how often something may happen, kept in memory: a restart forgets them,
// which costs an abuser one window at most.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace xw {

class RateLimit {
public:
    RateLimit(int count, std::int64_t windowSeconds);

    // True when `key` already has `count` events within the window before `now`.
    bool exhausted(const std::string& key, std::int64_t now);
    void record(const std::string& key, std::int64_t now);
    // Records the event unless the key is exhausted; false then.
    bool take(const std::string& key, std::int64_t now);

private:
    void forgetOld(std::deque<std::int64_t>& events, std::int64_t now) const;
    void sweep(std::int64_t now);

    int m_count;
    std::int64_t m_window;
    std::mutex m_mutex;
    std::unordered_map<std::string, std::deque<std::int64_t>> m_events;
    std::int64_t m_sweptAt = 0;
};

struct RateLimits {
    RateLimit failedRedeems { 10, 60 };
    RateLimit directMessages { 20, 60 };
    RateLimit boardPosts { 5, 60 };
};

} // namespace xw
