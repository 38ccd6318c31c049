// Where the computer players' chance comes from. Every player takes one by reference, so tests
// and matches inject a seeded source and the pages the system's.
#pragma once

#include <cstdint>
#include <random>

class Random {
public:
    virtual ~Random() = default;
    // A value in [0, bound), uniformly; bound is at least 1.
    virtual int below(int bound) = 0;
    // 64 uniform bits, to seed a searcher's own generator.
    virtual std::uint64_t bits() = 0;
};

// The system's random source (std::random_device seeds a private generator).
class SystemRandom final : public Random {
public:
    SystemRandom();
    int below(int bound) override;
    std::uint64_t bits() override;

private:
    std::mt19937_64 m_engine;
};

// A reproducible source for tests and matches.
class SeededRandom final : public Random {
public:
    explicit SeededRandom(std::uint64_t seed);
    int below(int bound) override;
    std::uint64_t bits() override;

private:
    std::mt19937_64 m_engine;
};
