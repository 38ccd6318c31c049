// The command line shared by the engine front ends: `PROGRAM [--seed N] [--level N]`.
#pragma once

#include <games/random.h>

#include <memory>
#include <optional>

struct EngineArguments {
    std::unique_ptr<Random> random; // seeded for `--seed N` (reproducible play), else the system's
    std::optional<int> level; // the computer level, 1-4, when given
};

// The arguments, or nothing after printing the usage or the error to standard error; the
// program then exits with 2.
std::optional<EngineArguments> engineArguments(int argc, char** argv, const char* program);
