// Polling members against 1, 2 and 4 server instances on one PostgreSQL database behind HAProxy,
// beside one instance on SQLite and one on PostgreSQL asked directly. Every member keeps one
// connection alive, polls its room every 1.5 s and the chat every 4 s; every tenth member says
// something every 8 s. Needs KL_TEST_POSTGRES (scripts/with-postgres).
//   KL_LOAD_MEMBERS=2000 KL_LOAD_SECONDS=20 scripts/with-postgres build/bench/deploy/cluster_bench
// KL_SERVER_THREADS=N gives every instance N read workers.
#include "cluster.h"
#include "loadclient.h"
#include "population.h"

#include <server/httpserver.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <unistd.h>

namespace {

using namespace xwbench;
using xwdeploy::milliseconds;
using xwdeploy::withDatabase;

// Measures how polling load is served by one or several server processes, and what CPU time and
// memory the parts of the system spend on it. run does the work for all three registered setups:
// it fills a database, starts the instances and, where asked, the balancer, takes CPU baselines,
// drives the load and reports the differences as counters and on stderr. The CPU readers return
// running totals, so only the difference of two readings says something about the load. Processes
// are looked up in /proc, so PostgreSQL must run on the same machine.
int envInt(const char* name, int fallback)
{
    const char* v = std::getenv(name);
    // Unset or empty gives the fallback; anything else gives at least 1, so 0 or text that is no
    // number becomes 1.
    return v && *v ? std::max(1, std::atoi(v)) : fallback;
}

// User and system CPU seconds a process spent so far.
double cpuSeconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (all.empty())
        return 0;
    // The process name in parentheses may itself contain spaces or brackets, so fields are counted
    // from the last closing one. Two characters further on, field 3 begins.
    std::istringstream rest(all.substr(all.rfind(')') + 2));
    std::string skip;
    // Skips fields 3 to 13, eleven words, so that the next two are the user and system ticks.
    for (int i = 3; i < 14; ++i)
        rest >> skip;
    double user = 0, system = 0;
    rest >> user >> system;
    return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Busy and total CPU time of the whole machine, in clock ticks.
std::pair<double, double> machineTicks()
{
    std::ifstream in("/proc/stat");
    std::string cpu;
    in >> cpu;
    double v[8] = {};
    for (double& x : v)
        in >> x;
    // Idle time plus I/O wait: neither counts as busy.
    const double idle = v[3] + v[4];
    double total = 0;
    for (double x : v)
        total += x;
    return { total - idle, total };
}

double rssMiB(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        // Matches only at the start of a line. "VmRSS: 51200 kB" becomes 50 MiB, as stod skips the
        // blanks and stops before the unit.
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

std::string serverBinary()
{
    const char* bin = std::getenv("KL_SERVER_BIN");
    return bin && *bin ? bin : KL_SERVER_BIN_PATH;
}

enum class Setup { Sqlite, PostgresDirect, PostgresBalanced };

void run(benchmark::State& state, Setup setup)
{
    // Only the balanced benchmark registers arguments, so range(0) may be read only for that
    // setup.
    const int count = setup == Setup::PostgresBalanced ? static_cast<int>(state.range(0)) : 1;
    const int members = envInt("KL_LOAD_MEMBERS", 2000);
    const auto seconds = std::chrono::seconds(envInt("KL_LOAD_SECONDS", 20));
    const char* server = std::getenv("KL_TEST_POSTGRES");
    if (setup != Setup::Sqlite && (!server || !*server)) {
        state.SkipWithError("KL_TEST_POSTGRES is not set; run under scripts/with-postgres");
        return;
    }
    xw::raiseOpenFileLimit();
    const auto dir = std::filesystem::temp_directory_path()
        / ("xw-cluster-" + std::to_string(getpid()) + "-" + std::to_string(count));
    std::filesystem::create_directories(dir);
    // Declared ahead of the instances, balancer and watcher: on an early return locals are
    // destroyed in reverse order, so the servers go before their database.
    std::optional<xwdeploy::ScratchDatabase> scratch;
    std::string target = (dir / "load.db").string();
    if (setup != Setup::Sqlite) {
        scratch.emplace(server);
        target = scratch->url();
    }
    const auto population = populate(target, members);

    // KL_SERVER_THREADS: the read workers of each instance (the server's default otherwise).
    std::vector<std::string> extra;
    if (const char* threads = std::getenv("KL_SERVER_THREADS"); threads && *threads)
        extra = { "--threads", threads };
    std::vector<std::unique_ptr<xwdeploy::Instance>> instances;
    // All instances are created before the first wait, so they can come up side by side.
    for (int i = 0; i < count; ++i)
        instances.push_back(std::make_unique<xwdeploy::Instance>(serverBinary(), target, extra));
    std::vector<int> ports;
    for (auto& instance : instances) {
        if (!instance->waitListening()) {
            state.SkipWithError("an instance did not start");
            return;
        }
        ports.push_back(instance->port());
    }
    std::optional<xwdeploy::Balancer> balancer;
    if (setup == Setup::PostgresBalanced) {
        balancer.emplace(KL_HAPROXY_BIN, KL_HAPROXY_CFG, ports, (dir / "haproxy.log").string());
        if (!balancer->waitHealthy()) {
            state.SkipWithError("HAProxy did not see every instance healthy");
            return;
        }
    }
    const int port = balancer ? balancer->port() : ports.front();

    const auto cpuOf = [&] {
        double s = 0;
        for (auto& instance : instances)
            s += cpuSeconds(instance->process().pid());
        return s;
    };
    // PostgreSQL's share: every process of the cluster that serves this run (one per
    // connection of the instances' pools, the WAL writer, the checkpointer...).
    std::optional<xwdeploy::Pg> watcher;
    // Connected to the postgres database rather than the scratch one; pg_stat_activity lists the
    // sessions of the whole cluster from there too.
    if (scratch)
        watcher.emplace(withDatabase(server, "postgres"));
    const auto postgresCpu = [&] {
        std::map<std::int64_t, double> byPid;
        if (watcher) {
            // The watcher's own backend is left out, since its queries are not part of the load.
            for (auto pid :
                watcher->integers("SELECT pid FROM pg_stat_activity WHERE pid <> pg_backend_pid()"))
                byPid[pid] = cpuSeconds(static_cast<pid_t>(pid));
        }
        return byPid;
    };
    // The baselines come after population and start-up, so that their cost stays out of the
    // figures.
    const double serversBefore = cpuOf();
    const double balancerBefore = balancer ? cpuSeconds(balancer->pid()) : 0;
    const auto postgresBefore = postgresCpu();
    const double selfBefore = cpuSeconds(getpid());
    const auto machineBefore = machineTicks();
    LoadPlan plan;
    plan.port = port;
    plan.members = population.members;
    plan.rooms = population.rooms;
    plan.duration = seconds;
    plan.play = false; // polls and chat posts: the rooms wait for their guests
    LoadResult r;
    // Runs once, as registered with Iterations(1). With more rounds r would keep only the last
    // load, while the CPU differences covered them all.
    for (auto _ : state)
        r = runLoad(plan);
    const double rate = r.requests / std::max(0.001, r.seconds);
    // Read ahead of the queries and /proc reads below, so that these do not count as machine load.
    const auto machineAfter = machineTicks();
    const double serverCpu = cpuOf() - serversBefore;
    const double balancerCpu = balancer ? cpuSeconds(balancer->pid()) - balancerBefore : 0;
    double databaseCpu = 0;
    // A pid with 3.0 s before and 7.5 s now adds 4.5 s; one that appeared during the load has no
    // baseline and adds its whole time. Only processes still listed at the end are summed.
    for (const auto& [pid, cpu] : postgresCpu()) {
        const auto before = postgresBefore.find(pid);
        databaseCpu += cpu - (before == postgresBefore.end() ? 0 : before->second);
    }
    const double clientCpu = cpuSeconds(getpid()) - selfBefore;
    // The share of all cores together: 3000 busy ticks out of 4000 elapsed give 0.75. The floor of
    // 1 avoids a division by zero.
    const double busy = (machineAfter.first - machineBefore.first)
        / std::max(1.0, machineAfter.second - machineBefore.second);
    // A sum of resident sizes, so memory shared between instances is counted once for each.
    double rss = 0;
    for (auto& instance : instances)
        rss += rssMiB(instance->process().pid());

    state.counters["instances"] = count;
    state.counters["members"] = members;
    state.counters["req_per_s"] = rate;
    state.counters["p50_ms"] = r.p50;
    state.counters["p99_ms"] = r.p99;
    state.counters["max_ms"] = r.max;
    state.counters["write_p99_ms"] = r.writeP99;
    state.counters["errors"] = static_cast<double>(r.errors);
    state.counters["servers_cpu_s"] = serverCpu;
    state.counters["haproxy_cpu_s"] = balancerCpu;
    state.counters["postgres_cpu_s"] = databaseCpu;
    state.counters["machine_busy_pct"] = 100 * busy;
    const char* name = setup == Setup::Sqlite ? "SQLite, direct"
        : setup == Setup::PostgresDirect      ? "PostgreSQL, direct"
                                              : "PostgreSQL, HAProxy";
    std::cerr << name << ": " << count << " instance(s), " << members << " members, " << r.seconds
              << " s: " << rate << " req/s; polls p50 " << r.p50 << " ms, p99 " << r.p99
              << " ms, max " << r.max << " ms; " << r.writes << " writes p50 " << r.writeP50
              << " ms, p99 " << r.writeP99 << " ms; errors " << r.errors << "; CPU: servers "
              << serverCpu << " s, HAProxy " << balancerCpu << " s, PostgreSQL " << databaseCpu
              << " s, load client " << clientCpu << " s, machine busy " << 100 * busy
              << " % of 2 cores; servers' RSS " << rss << " MiB\n";
    if (r.errors > 0)
        std::cerr << "  first error: " << r.firstError << "\n";

    // Users go before what they use: the balancer, the servers, their database, and last the
    // directory with the SQLite file and the HAProxy log.
    balancer.reset();
    for (auto& instance : instances)
        instance->process().stop();
    instances.clear();
    scratch.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

void BM_SqliteDirect(benchmark::State& state) { run(state, Setup::Sqlite); }
void BM_PostgresDirect(benchmark::State& state) { run(state, Setup::PostgresDirect); }
void BM_PostgresBalanced(benchmark::State& state) { run(state, Setup::PostgresBalanced); }

// Real time is reported because the work lies in other processes and in waiting, which this
// thread's CPU time would not show.
BENCHMARK(BM_SqliteDirect)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_PostgresDirect)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_PostgresBalanced)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

} // namespace
