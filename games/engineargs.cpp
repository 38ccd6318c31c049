#include "engineargs.h"

#include <charconv>
#include <cstring>
#include <iostream>

std::unique_ptr<Random> randomFromArguments(int argc, char** argv, const char* program)
{
    if (argc == 1)
        return std::make_unique<SystemRandom>();
    if (argc == 3 && std::strcmp(argv[1], "--seed") == 0) {
        std::uint64_t seed = 0;
        const char* end = argv[2] + std::strlen(argv[2]);
        const auto [ptr, ec] = std::from_chars(argv[2], end, seed);
        if (ec == std::errc() && ptr == end && ptr != argv[2])
            return std::make_unique<SeededRandom>(seed);
        std::cerr << program << ": --seed needs a non-negative integer\n";
        return nullptr;
    }
    std::cerr << "usage: " << program << " [--seed N]\n";
    return nullptr;
}
