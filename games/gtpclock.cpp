#include "gtpclock.h"

#include <algorithm>

namespace {

// What the pipes and the answer itself may take.
constexpr double kReserveSeconds = 0.1;

} // namespace

void GtpClock::settings(double mainTime, double byoYomiTime, int byoYomiStones)
{
    m_set = !(mainTime <= 0 && byoYomiTime > 0 && byoYomiStones == 0);
    m_byoYomiTime = byoYomiTime;
    m_byoYomiStones = byoYomiStones;
    for (const int s : { 1, 2 }) {
        m_seconds[s] = mainTime > 0 ? mainTime : byoYomiTime;
        m_stones[s] = mainTime > 0 ? 0 : byoYomiStones;
    }
}

void GtpClock::left(Side side, double seconds, int stones)
{
    m_seconds[wire(side)] = seconds;
    m_stones[wire(side)] = stones;
}

int GtpClock::budget(Side side, int emptyPoints) const
{
    if (!m_set)
        return 0;
    const double left = std::max(0.0, m_seconds[wire(side)] - kReserveSeconds);
    double share;
    if (m_stones[wire(side)] > 0) {
        share = left / m_stones[wire(side)]; // in byo-yomi
    } else {
        // Main time over the moves that may still come, and a byo-yomi period after it.
        share = left / std::max(20, emptyPoints / 4);
        if (m_byoYomiStones > 0)
            share = std::max(share, (m_byoYomiTime - kReserveSeconds) / m_byoYomiStones);
    }
    return std::max(10, static_cast<int>(share * 1000));
}
