// xingwan-gtp: the Go rules and computer player behind the Go Text Protocol on stdin/stdout.
// Usage: xingwan-gtp [--seed N]   (a seed makes the computer's moves reproducible)
#include "gtpengine.h"

#include <games/engineargs.h>

#include <iostream>
#include <limits>
#include <string>

namespace {

// No command is anywhere near this long; a longer line is refused without being kept.
constexpr std::streamsize kMaxLine = 4096;

} // namespace

int main(int argc, char** argv)
{
    const std::unique_ptr<Random> rng = randomFromArguments(argc, argv, "xingwan-gtp");
    if (!rng)
        return 2;

    GtpEngine engine(*rng);
    std::string buffer(kMaxLine + 1, '\0');
    while (!engine.finished()) {
        std::cin.getline(buffer.data(), kMaxLine + 1);
        const std::streamsize got = std::cin.gcount();
        const bool atEnd = std::cin.eof();
        if (std::cin.fail() && got >= kMaxLine) {
            // Longer than kMaxLine: drop the rest of the line and refuse it.
            std::cout << "? command line too long\n\n" << std::flush;
            if (atEnd)
                break;
            std::cin.clear();
            std::cin.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
            continue;
        }
        if (std::cin.fail() || (atEnd && got == 0))
            break;
        // gcount counts the newline; a NUL inside the line is dropped with other controls.
        const auto length = static_cast<std::size_t>(atEnd ? got : got - 1);
        const std::string answer = engine.handle(std::string_view(buffer.data(), length));
        if (!answer.empty())
            std::cout << answer << std::flush; // the controller waits for each answer
        if (atEnd)
            break;
    }
    return 0;
}
