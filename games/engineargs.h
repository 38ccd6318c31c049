// The command line shared by the engine front ends: `PROGRAM [--seed N]`.
#pragma once

#include <games/random.h>

#include <memory>

// The random source the arguments ask for: a seeded one for `--seed N` (reproducible play),
// else the system's. Nothing after printing the usage or the error to standard error; the
// program then exits with 2.
std::unique_ptr<Random> randomFromArguments(int argc, char** argv, const char* program);
