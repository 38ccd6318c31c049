// Members polling as the phone client does, each on one kept-alive connection, all driven by one
// epoll thread: the room every 1.5 s, the chat every 4 s, and every tenth member says something
// in the chat every 8 s. Answers are read with HTTP/1.1 framing in any header case (HAProxy
// writes header names in lower case).
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace xwbench {

struct Poller {
    std::string token;
    std::string room;
    bool poster = false;
};

struct PollResult {
    long polls = 0; // answered room and chat GETs
    long writes = 0; // answered chat posts (each waits for its commit)
    long errors = 0; // no answer within 5 s, a closed connection, or not 200
    double seconds = 0;
    double p50 = 0, p99 = 0, max = 0; // ms, polls
    double writeP50 = 0, writeP99 = 0; // ms
    std::string firstError;
    double rate() const { return (polls + writes + errors) / (seconds > 0 ? seconds : 1); }
};

PollResult runPollers(int port, const std::vector<Poller>& members, std::chrono::seconds duration);

} // namespace xwbench
