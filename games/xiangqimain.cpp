// xingwan-xiangqi: the Xiangqi rules and computer player behind a UCI-style protocol on
// stdin/stdout. Usage: xingwan-xiangqi [--seed N] [--level N]   (a seed makes the computer's
// choices reproducible; the level is the one "setoption name Level" sets)
#include "xiangqiengine.h"

#include <games/engineargs.h>
#include <games/linereader.h>

#include <iostream>
#include <string>

namespace {

// Room for a "position startpos moves ..." line of some thirteen thousand moves; a longer line
// is refused without being kept.
constexpr std::size_t kMaxLine = 65536;

} // namespace

int main(int argc, char** argv)
{
    std::optional<EngineArguments> args = engineArguments(argc, argv, "xingwan-xiangqi");
    if (!args)
        return 2;

    // The other side waits for each answer.
    XiangqiEngine engine(
        *args->random, [](const std::string& line) { std::cout << line << std::endl; },
        args->level.value_or(XiangqiEngine::kDefaultLevel));
    LineReader input(std::cin, kMaxLine);
    std::string line;
    while (!engine.finished()) {
        const LineReader::Status status = input.next(line);
        if (status == LineReader::Status::End)
            break;
        if (status == LineReader::Status::TooLong)
            engine.refuseLongLine(kMaxLine);
        else
            engine.handle(line);
    }
    // Input ended during a search: its answer still goes out.
    engine.finish();
    return 0;
}
