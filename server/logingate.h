// What keeps one client, or many against one account, from crowding out everyone else's sign-in:
// a few password checks per client address at once, and for an account that many addresses
// guess at, password checks spaced apart. Kept in memory by each instance.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace xw {

class LoginGate {
public:
    using Clock = std::chrono::steady_clock;

    explicit LoginGate(int perAddress)
        : m_perAddress(perAddress)
    {
    }

    // Takes one of the address's places; false when all are taken (the caller refuses).
    bool admit(const std::string& address);
    void release(const std::string& address);

    // Reserves the account's next check at least `spacing` after the one before it and after
    // now; returns how long the caller waits for it, or nothing (and reserves nothing) when
    // that would be longer than `longest`.
    std::optional<std::chrono::milliseconds> reserve(const std::string& acc,
        std::chrono::milliseconds spacing, std::chrono::milliseconds longest);

private:
    int m_perAddress;
    std::mutex m_mutex;
    std::unordered_map<std::string, int> m_inFlight; // only addresses with a login under way
    std::unordered_map<std::string, Clock::time_point> m_nextCheck;
    Clock::time_point m_sweptAt {};
};

} // namespace xw
