// Simulated members on kept-alive connections (one each, as Qt's network manager keeps it),
// driven by one epoll thread so thousands fit in a process of their own.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace xwbench {

struct LoadMember {
    std::string token;
    int pair = 0; // index into LoadPlan::rooms
    bool host = false; // black; creates the next room when a game ends
    bool poster = false; // also posts to the chat every 8 s
};

struct LoadPlan {
    int port = 0;
    std::vector<LoadMember> members;
    std::vector<std::string> rooms; // one per pair of members
    std::chrono::seconds duration { 20 };
    bool play = true; // false: only poll and post (no joins or moves)
    bool posts = true; // posters post to the chat every 8 s
    // Closed loop instead of the timers: every connection asks for the room again as soon as
    // it has the answer.
    bool closedLoop = false;
};

struct LoadResult {
    long requests = 0;
    long errors = 0; // no answer within 5 s, a closed connection, or not {"ok": true}
    long moves = 0;
    long games = 0;
    double seconds = 0;
    double p50 = 0, p99 = 0, max = 0; // ms, the polls (room and chat)
    long writes = 0; // moves, joins, new rooms and chat posts: each waits for its disk flush
    double writeP50 = 0, writeP99 = 0, writeMax = 0;
    std::string firstError;
};

LoadResult runLoad(LoadPlan plan);

} // namespace xwbench
