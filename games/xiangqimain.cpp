// xingwan-xiangqi: the Xiangqi rules and computer player behind a UCI-style protocol on
// stdin/stdout. Usage: xingwan-xiangqi [--seed N]   (a seed makes the computer's choices
// reproducible)
#include "xiangqiengine.h"

#include <charconv>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

int main(int argc, char** argv)
{
    std::unique_ptr<GomokuAI::Random> rng;
    if (argc == 3 && std::strcmp(argv[1], "--seed") == 0) {
        std::uint64_t seed = 0;
        const char* end = argv[2] + std::strlen(argv[2]);
        const auto [ptr, ec] = std::from_chars(argv[2], end, seed);
        if (ec != std::errc() || ptr != end) {
            std::cerr << "xingwan-xiangqi: --seed needs a non-negative integer\n";
            return 2;
        }
        rng = std::make_unique<GomokuAI::SeededRandom>(seed);
    } else if (argc != 1) {
        std::cerr << "usage: xingwan-xiangqi [--seed N]\n";
        return 2;
    } else {
        rng = std::make_unique<GomokuAI::SystemRandom>();
    }

    XiangqiEngine engine(*rng);
    std::string line;
    while (!engine.finished() && std::getline(std::cin, line)) {
        for (const std::string& answer : engine.handle(line))
            std::cout << answer << '\n';
        std::cout.flush(); // the other side waits for each answer
    }
    return 0;
}
