/*
 * Counts password checks under way per address and hands out time slots per account, both under
 * one mutex. A caller pairs each successful admit() with one release(); reserve() only computes a
 * wait, which the caller must sleep through itself.
 */
#include "logingate.h"

namespace xw {

bool LoginGate::admit(const std::string& address)
{
    std::lock_guard lock(m_mutex);
    auto& count = m_inFlight[address];
    if (count >= m_perAddress) {
        if (count == 0)
            m_inFlight.erase(address);
        return false;
    }
    ++count;
    return true;
}

void LoginGate::release(const std::string& address)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_inFlight.find(address);
    if (it != m_inFlight.end() && --it->second <= 0)
        m_inFlight.erase(it);
}

std::optional<std::chrono::milliseconds> LoginGate::reserve(
    const std::string& acc, std::chrono::milliseconds spacing, std::chrono::milliseconds longest)
{
    const auto now = Clock::now();
    std::lock_guard lock(m_mutex);
    // Slots in the past mean nothing: they go now and then, so the map holds only accounts
    // under attack right now.
    if (now - m_sweptAt > std::chrono::minutes(1)) {
        m_sweptAt = now;
        std::erase_if(m_nextCheck, [&](const auto& slot) { return slot.second < now; });
    }
    auto& next = m_nextCheck[acc];
    // A new account starts at the clock's epoch, so now wins. With 2 s spacing, two calls at once
    // wait 2 s and 4 s.
    const auto slot = std::max(now, next) + spacing;
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(slot - now);
    if (wait > longest)
        return std::nullopt;
    next = slot;
    return wait;
}

} // namespace xw
