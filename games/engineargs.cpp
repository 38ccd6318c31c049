/*
 * Reads the options as name and value pairs into the random source and the optional level an
 * engine starts with. The first bad pair ends the parse with a message and no result; a repeated
 * option keeps its last value.
 */
#include "engineargs.h"

#include <charconv>
#include <cstring>
#include <iostream>

namespace {

// The whole text must be consumed: "12x" stops short of the end, while an empty text or a value
// too large for the type sets an error. A minus sign fails for the unsigned seed.
template <class Number> std::optional<Number> number(const char* text)
{
    Number value = 0;
    const char* end = text + std::strlen(text);
    const auto [ptr, ec] = std::from_chars(text, end, value);
    if (ec != std::errc() || ptr != end || ptr == text)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<EngineArguments> engineArguments(int argc, char** argv, const char* program)
{
    EngineArguments args;
    for (int i = 1; i < argc; i += 2) {
        if (i + 1 >= argc
            || (std::strcmp(argv[i], "--seed") != 0 && std::strcmp(argv[i], "--level") != 0)) {
            std::cerr << "usage: " << program << " [--seed N] [--level 1-4]\n";
            return std::nullopt;
        }
        if (std::strcmp(argv[i], "--seed") == 0) {
            const auto seed = number<std::uint64_t>(argv[i + 1]);
            if (!seed) {
                std::cerr << program << ": --seed needs a non-negative integer\n";
                return std::nullopt;
            }
            args.random = std::make_unique<SeededRandom>(*seed);
        } else {
            const auto level = number<int>(argv[i + 1]);
            if (!level || *level < 1 || *level > 4) {
                std::cerr << program << ": --level needs a number from 1 to 4\n";
                return std::nullopt;
            }
            args.level = *level;
        }
    }
    if (!args.random)
        args.random = std::make_unique<SystemRandom>();
    return args;
}
