// xingwan-xiangqi: the Xiangqi rules and computer player behind a UCI-style protocol on
// stdin/stdout. Usage: xingwan-xiangqi [--seed N]   (a seed makes the computer's choices
// reproducible)
#include "xiangqiengine.h"

#include <games/engineargs.h>

#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    const std::unique_ptr<Random> rng = randomFromArguments(argc, argv, "xingwan-xiangqi");
    if (!rng)
        return 2;

    XiangqiEngine engine(*rng);
    std::string line;
    while (!engine.finished() && std::getline(std::cin, line)) {
        for (const std::string& answer : engine.handle(line))
            std::cout << answer << '\n';
        std::cout.flush(); // the other side waits for each answer
    }
    return 0;
}
