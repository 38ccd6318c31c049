// Load as the clients make it: every simulated member keeps one connection alive and polls
// its room every 1.5 s and the chat every 4 s; the member whose turn it is moves, every tenth
// member posts to the chat every 8 s, finished games start again. The same clients then poll a
// bare handler on the same library, the reference. Servers run in a child process of their own
// (the memory figure is theirs alone); the clients share one epoll thread here.
//   KL_LOAD_SECONDS=20 ./server_load_bench [--benchmark_filter=...]
#include "bareserver.h"
#include "loadclient.h"
#include "population.h"

#include <server/httpserver.h>
#include <server/roomrules.h>
#include <server/server.h>
#include <server/views.h>

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace xwbench;

int envInt(const char* name, int fallback, int least = 1)
{
    const char* v = std::getenv(name);
    return v && *v ? std::max(least, std::atoi(v)) : fallback;
}

// Runs `serve` (which prints nothing and never returns) in a child; returns its pid and port.
template <class Serve> std::pair<pid_t, int> spawn(Serve serve)
{
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe");
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        serve(fds[1]);
        _exit(0);
    }
    close(fds[1]);
    int port = 0;
    if (read(fds[0], &port, sizeof port) != sizeof port)
        port = 0;
    close(fds[0]);
    return { pid, port };
}

double statusMiB(pid_t pid, const std::string& key)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key + ":", 0) == 0)
            return std::stod(line.substr(key.size() + 1)) / 1024.0;
    }
    return 0;
}

// User and system CPU seconds the server spent so far.
double cpuSeconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream rest(all.substr(all.rfind(')') + 2));
    std::string skip;
    for (int i = 3; i < 14; ++i)
        rest >> skip;
    double user = 0, system = 0;
    rest >> user >> system;
    return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// `cpuBefore`: the server's CPU seconds as the measured time began.
void report(benchmark::State& state, const char* who, int members, const LoadResult& r, pid_t pid,
    double cpuBefore)
{
    const double rate = r.requests / std::max(0.001, r.seconds);
    const double cpu = cpuSeconds(pid) - cpuBefore;
    const double cpuPerRequest = cpu * 1e6 / std::max(1L, r.requests); // µs
    state.counters["members"] = members;
    state.counters["req_per_s"] = rate;
    state.counters["p50_ms"] = r.p50;
    state.counters["p99_ms"] = r.p99;
    state.counters["max_ms"] = r.max;
    state.counters["write_p99_ms"] = r.writeP99;
    state.counters["errors"] = static_cast<double>(r.errors);
    state.counters["server_rss_MiB"] = statusMiB(pid, "VmRSS");
    state.counters["server_peak_MiB"] = statusMiB(pid, "VmHWM");
    state.counters["server_cpu_s"] = cpu;
    state.counters["cpu_us_per_req"] = cpuPerRequest;
    state.counters["warmup_max_ms"] = r.warmupMax;
    std::cerr << who << ": " << members << " members, " << r.seconds << " s, " << r.requests
              << " requests (" << rate << "/s); polls: p50 " << r.p50 << " ms, p99 " << r.p99
              << " ms, max " << r.max << " ms (polls); " << r.writes << " writes: p50 "
              << r.writeP50 << " ms, p99 " << r.writeP99 << " ms, max " << r.writeMax
              << " ms; errors " << r.errors << " (" << r.warmupErrors << " in the warm-up, "
              << "whose slowest answer took " << r.warmupMax << " ms), moves " << r.moves
              << ", new games " << r.games << ", server RSS " << statusMiB(pid, "VmRSS")
              << " MiB (peak " << statusMiB(pid, "VmHWM") << "), server CPU " << cpu << " s ("
              << cpuPerRequest << " µs a request)\n";
    if (r.errors > 0)
        std::cerr << "  first error: " << r.firstError << "\n";
}

void finish(pid_t pid)
{
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// The answer the bare handler gives: the stand-in's answer for a room of the same game.
std::string roomLikeBody(xw::RoomGame game)
{
    xw::Room room;
    room.id = "10000000";
    room.host = "load0";
    room.game = game;
    xw::roomrules::setUp(room);
    return xw::views::roomAnswer(room);
}

void run(benchmark::State& state, bool bare, bool closedLoop)
{
    const int members = static_cast<int>(state.range(0));
    // The room polls of every game; the other benchmarks poll Gomoku rooms.
    const auto game = state.range(1) == 1 ? xw::RoomGame::Go
        : state.range(1) == 2             ? xw::RoomGame::Xiangqi
                                          : xw::RoomGame::Gomoku;
    xw::raiseOpenFileLimit();
    const auto dir
        = std::filesystem::temp_directory_path() / ("xw-load-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto db = (dir / "load.db").string();
    auto population = populate(db, members, game);
    const auto [pid, port] = bare ? spawn([game](int out) {
        BareServer server(roomLikeBody(game), 2);
        const int p = server.bind();
        (void)!write(out, &p, sizeof p);
        server.run();
    })
                                  : spawn([&](int out) {
                                        xw::ServerOptions options;
                                        options.dbPath = db;
                                        options.threads = envInt("KL_SERVER_THREADS", 2);
                                        options.ioThreads = envInt("KL_SERVER_IO_THREADS", 2);
                                        xw::Server server(options);
                                        const int p = server.bind();
                                        (void)!write(out, &p, sizeof p);
                                        server.run();
                                    });
    LoadPlan plan;
    plan.port = port;
    plan.members = population.members;
    plan.rooms = population.rooms;
    plan.play = !bare;
    plan.posts = !bare; // the bare handler's answer never changes
    plan.closedLoop = closedLoop;
    plan.duration = std::chrono::seconds(envInt("KL_LOAD_SECONDS", closedLoop ? 10 : 20));
    plan.warmup = std::chrono::seconds(envInt("KL_LOAD_WARMUP", closedLoop ? 1 : 5, 0));
    double cpuBefore = 0;
    plan.onMeasuring = [&cpuBefore, pid = pid] { cpuBefore = cpuSeconds(pid); };
    LoadResult result;
    for (auto _ : state)
        result = runLoad(plan);
    const std::string who = std::string(bare ? "bare handler" : "stand-in") + " ("
        + std::string(xw::roomrules::wire(game)) + " rooms)";
    report(state, who.c_str(), members, result, pid, cpuBefore);
    finish(pid);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

void BM_PollStandIn(benchmark::State& state) { run(state, false, false); }
void BM_PollBare(benchmark::State& state) { run(state, true, false); }
// Eight kept-alive connections asking for a room's state as fast as they get answers.
void BM_RoomPollThroughputStandIn(benchmark::State& state) { run(state, false, true); }
void BM_RoomPollThroughputBare(benchmark::State& state) { run(state, true, true); }

BENCHMARK(BM_RoomPollThroughputStandIn)
    ->Args({ 8, 0 })
    ->Args({ 8, 1 })
    ->Args({ 8, 2 })
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_RoomPollThroughputBare)
    ->Args({ 8, 0 })
    ->Args({ 8, 1 })
    ->Args({ 8, 2 })
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_PollStandIn)
    ->Args({ 200, 0 })
    ->Args({ 2000, 0 })
    ->Args({ 8000, 0 })
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_PollBare)
    ->Args({ 200, 0 })
    ->Args({ 2000, 0 })
    ->Args({ 8000, 0 })
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

} // namespace
