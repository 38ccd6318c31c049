// An engine run as a child process and spoken to through pipes, one line at a time, for the
// match benchmarks.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

class EngineProcess {
public:
    // Starts `argv` (the program first) at the lowest priority; stderr goes to /dev/null.
    explicit EngineProcess(const std::vector<std::string>& argv);
    ~EngineProcess();
    EngineProcess(const EngineProcess&) = delete;
    EngineProcess& operator=(const EngineProcess&) = delete;

    bool running() const { return m_pid > 0; }
    void send(const std::string& line);
    // The next line, or nothing when the engine said nothing within `timeout` or ended.
    std::optional<std::string> read(std::chrono::milliseconds timeout);
    // Lines until one starts with `prefix` (returned), or nothing after `timeout` in all.
    std::optional<std::string> readUntil(const std::string& prefix,
        std::chrono::milliseconds timeout, std::vector<std::string>* seen = nullptr);

private:
    int m_pid = -1;
    int m_in = -1; // we write
    int m_out = -1; // we read
    std::string m_buffer;
};
