/*
 * Both sources draw from a private 64-bit Mersenne Twister and differ only in where its seed comes
 * from.
 */
#include "random.h"

SystemRandom::SystemRandom()
    : m_engine(std::random_device {}())
{
}

int SystemRandom::below(int bound)
{
    // The distribution includes both ends: bound 6 gives 0 to 5.
    return std::uniform_int_distribution<int>(0, bound - 1)(m_engine);
}

std::uint64_t SystemRandom::bits() { return m_engine(); }

SeededRandom::SeededRandom(std::uint64_t seed)
    : m_engine(seed)
{
}

int SeededRandom::below(int bound)
{
    return std::uniform_int_distribution<int>(0, bound - 1)(m_engine);
}

std::uint64_t SeededRandom::bits() { return m_engine(); }
