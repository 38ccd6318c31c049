// xingwan-gtp: the Go rules and computer player behind the Go Text Protocol on stdin/stdout.
// Usage: xingwan-gtp [--seed N] [--level N]   (a seed makes the computer's moves
// reproducible; level 4, the default, searches)
#include "gtpengine.h"

#include <games/engineargs.h>
#include <games/linereader.h>

#include <iostream>
#include <string>

namespace {

// No command is anywhere near this long; a longer line is refused without being kept.
constexpr std::size_t kMaxLine = 4096;

} // namespace

int main(int argc, char** argv)
{
    std::optional<EngineArguments> args = engineArguments(argc, argv, "xingwan-gtp");
    if (!args)
        return 2;

    GtpEngine engine(*args->random, args->level.value_or(GtpEngine::kDefaultLevel));
    LineReader input(std::cin, kMaxLine);
    std::string line;
    while (!engine.finished()) {
        const LineReader::Status status = input.next(line);
        if (status == LineReader::Status::End)
            break;
        // A NUL inside a line is dropped with the other control characters.
        const std::string answer = status == LineReader::Status::TooLong
            ? std::string("? command line too long\n\n")
            : engine.handle(line);
        if (!answer.empty())
            std::cout << answer << std::flush; // the controller waits for each answer
    }
    return 0;
}
