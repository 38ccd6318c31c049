// Load as the clients make it: every simulated member keeps one connection alive and polls
// its room every 1.5 s and the chat every 4 s; the member whose turn it is moves, every tenth
// member posts to the chat every 8 s, finished games start again. The same clients then poll a
// bare handler on the same library, the reference. Servers run in a child process of their own
// (the memory figure is theirs alone); the clients share one epoll thread here. The flood case
// adds strangers sending token-less 60 KiB chat posts as fast as they are answered, beside the
// same members without them.
//   KL_LOAD_SECONDS=20 ./server_load_bench [--benchmark_filter=...]
#include "bareserver.h"
#include "loadclient.h"
#include "population.h"

#include <server/httpserver.h>
#include <server/roomrules.h>
#include <server/server.h>
#include <server/views.h>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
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

// Strangers without a token, each on a connection of its own per request: a 60 KiB chat post,
// then the answer. Counts the 401s.
class Flood {
public:
    Flood(int port, int clients)
    {
        const std::string body = "{\"text\":\"" + std::string(60 * 1024, 'x') + "\"}";
        const std::string request = "POST /api/chat HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                    "Content-Type: application/json\r\nContent-Length: "
            + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        for (int i = 0; i < clients; ++i)
            m_threads.emplace_back([this, port, request] {
                while (!m_stop)
                    send(port, request);
            });
    }
    ~Flood()
    {
        m_stop = true;
        for (auto& t : m_threads)
            t.join();
    }
    long refused() const { return m_refused; }

private:
    void send(int port, const std::string& request)
    {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0)
            return;
        timeval wait { 5, 0 };
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
        sockaddr_in to {};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
            // The server may answer and close before the body is through: that is the point.
            (void)!::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
            char answer[64] = {};
            const ssize_t got = recv(fd, answer, sizeof answer - 1, 0);
            if (got > 12 && std::string_view(answer, 12) == "HTTP/1.1 401")
                ++m_refused;
        }
        close(fd);
    }

    std::atomic<bool> m_stop { false };
    std::atomic<long> m_refused { 0 };
    std::vector<std::thread> m_threads;
};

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

void run(benchmark::State& state, bool bare, bool closedLoop, int strangers = 0)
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
    long refused = 0;
    for (auto _ : state) {
        const auto flood = strangers > 0 ? std::make_unique<Flood>(port, strangers) : nullptr;
        result = runLoad(plan);
        refused = flood ? flood->refused() : 0;
    }
    std::string who = std::string(bare ? "bare handler" : "stand-in") + " ("
        + std::string(xw::roomrules::wire(game)) + " rooms)";
    if (strangers > 0) {
        who += ", " + std::to_string(strangers) + " token-less posters answered 401 "
            + std::to_string(refused) + " times";
        state.counters["refused_401"] = static_cast<double>(refused);
    }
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
// The members' writes (moves, joins, posts) with and without strangers flooding the writer's
// door: Args {members, game, strangers}.
void BM_WritesUnderFlood(benchmark::State& state)
{
    run(state, false, false, static_cast<int>(state.range(2)));
}

BENCHMARK(BM_WritesUnderFlood)
    ->Args({ 200, 0, 0 })
    ->Args({ 200, 0, 16 })
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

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
