// The real xingwan-server executable as a child process (KL_SERVER_BIN), for tests of the
// command line, signals and crashes.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace xwtest {

std::string serverBinary();

struct Finished {
    int code = -1; // exit code, or -1 when killed by a signal
    std::string out;
    std::string err;
};

// Runs to completion with `input` on standard input (at most `limit`, then killed).
Finished runServerCommand(const std::vector<std::string>& args, const std::string& input = {},
    std::chrono::seconds limit = std::chrono::seconds(60));

class Child {
public:
    explicit Child(const std::vector<std::string>& args);
    ~Child();
    // The next line of standard output, or nothing when none arrives within `limit`.
    std::optional<std::string> readLine(std::chrono::milliseconds limit);
    // The port of "listening on 127.0.0.1:PORT", or 0.
    int waitListening(std::chrono::milliseconds limit = std::chrono::milliseconds(20000));
    void signal(int sig);
    // Waits for the end; the exit code, -1 for a signal, or nothing on timeout.
    std::optional<int> wait(std::chrono::milliseconds limit);
    std::string stdoutRest();

private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_buffer;
    bool m_reaped = false;
};

} // namespace xwtest
