// pbrain-xingwan: the Gomoku computer player behind the Gomocup text protocol on stdin/stdout.
// Usage: pbrain-xingwan [--seed N] [--level N]   (a seed makes level 1's random moves
// reproducible)
#include "pbrainengine.h"

#include <games/engineargs.h>

#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    std::optional<EngineArguments> args = engineArguments(argc, argv, "pbrain-xingwan");
    if (!args)
        return 2;

    PbrainEngine engine(*args->random, args->level.value_or(PbrainEngine::kDefaultLevel));
    std::string line;
    while (!engine.finished() && std::getline(std::cin, line)) {
        if (const auto answer = engine.handle(line))
            std::cout << *answer << std::endl; // the manager waits for each answer
    }
    return 0;
}
