// Per-member limits on how often something may happen. On one machine they are kept in
// memory: a restart forgets them, which costs an abuser one window at most. When instances
// share a database the events are kept there, so a member cannot spread tries over instances.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace xw {

class Database;

class RateLimit {
public:
    // `kind` names the limit among the shared events.
    RateLimit(int count, std::int64_t windowSeconds, std::string kind, Database* shared);

    // True when `key` already has `count` events within the window before `now`.
    bool exhausted(const std::string& key, std::int64_t now);
    void record(const std::string& key, std::int64_t now);
    // Records the event unless the key is exhausted; false then.
    bool take(const std::string& key, std::int64_t now);

private:
    void forgetOld(std::deque<std::int64_t>& events, std::int64_t now) const;
    void sweep(std::int64_t now);
    // The shared forms; each runs in a transaction of its own, which stands also when the
    // request that asked is refused and rolled back.
    std::int64_t sharedCount(const std::string& key, std::int64_t now);
    bool sharedTake(const std::string& key, std::int64_t now, bool always);

    int m_count;
    std::int64_t m_window;
    std::string m_kind;
    Database* m_shared;
    std::mutex m_mutex;
    std::unordered_map<std::string, std::deque<std::int64_t>> m_events;
    std::int64_t m_sweptAt = 0;
};

struct RateLimits {
    explicit RateLimits(Database* shared = nullptr)
        : failedRedeems { 10, 60, "failed_redeem", shared }
        , directMessages { 20, 60, "direct_message", shared }
        , boardPosts { 5, 60, "board_post", shared }
    {
    }
    RateLimit failedRedeems;
    RateLimit directMessages;
    RateLimit boardPosts;
};

} // namespace xw
