// Simulated members on kept-alive connections (one each, as Qt's network manager keeps it),
// driven by one epoll thread so thousands fit in a process of their own.
#pragma once

#include <chrono>
#include <functional>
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
    // Run before the measured `duration`: members connect, join and make their first moves all
    // at once, which a server sees after a restart but not in its steady state. Its answers are
    // left out of the figures except `warmupMax`; its errors count.
    std::chrono::seconds warmup { 0 };
    std::function<void()> onMeasuring; // called once, as the measured time starts
    bool play = true; // false: only poll and post (no joins or moves)
    bool posts = true; // posters post to the chat every 8 s
    // Closed loop instead of the timers: every connection asks for the room again as soon as
    // it has the answer.
    bool closedLoop = false;
};

struct LoadResult {
    long requests = 0; // answered in the measured time, or failed in it
    long errors = 0; // no answer within 5 s, a closed connection, or not {"ok": true}
    long moves = 0;
    long games = 0;
    double seconds = 0;
    double p50 = 0, p99 = 0, max = 0; // ms, the polls (room and chat)
    long writes = 0; // moves, joins, new rooms and chat posts: each waits for its disk flush
    double writeP50 = 0, writeP99 = 0, writeMax = 0;
    double warmupMax = 0; // ms, the slowest answer of the warm-up
    long warmupErrors = 0; // included in `errors`
    std::string firstError;
};

LoadResult runLoad(LoadPlan plan);

} // namespace xwbench
