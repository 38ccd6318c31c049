// Several xingwan-server instances on one PostgreSQL database behind HAProxy, each a child
// process, for the deployment test and the cluster benchmark.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

struct pg_conn; // libpq's PGconn

namespace xwdeploy {

using std::chrono::milliseconds;

// A child process with its standard output on a pipe and its standard error in `errFile`
// (or inherited). Killed and reaped when it goes.
class Process {
public:
    Process(const std::string& binary, const std::vector<std::string>& args,
        const std::vector<std::string>& env = {}, const std::string& errFile = {});
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // The next line of standard output, or nothing when none arrives within `limit`.
    std::optional<std::string> readLine(milliseconds limit);
    void signal(int sig);
    // Waits for the end; the exit code, -1 for a signal, or nothing on timeout.
    std::optional<int> wait(milliseconds limit);
    // SIGTERM, then SIGKILL when it has not ended within `grace`. The exit code as wait()
    // gives it (also when it had ended before), nothing when it had to be killed.
    std::optional<int> stop(milliseconds grace = milliseconds(10000));
    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_buffer;
    bool m_reaped = false;
    int m_code = -1;
};

// One libpq connection. Throws std::runtime_error when a statement fails.
class Pg {
public:
    explicit Pg(const std::string& url);
    ~Pg();
    Pg(const Pg&) = delete;
    Pg& operator=(const Pg&) = delete;
    void exec(const std::string& sql);
    // The first column of the first row as an integer (NULL and no row: nothing).
    std::optional<std::int64_t> integer(const std::string& sql);
    // The first column of every row as integers (NULLs left out).
    std::vector<std::int64_t> integers(const std::string& sql);

private:
    ::pg_conn* m_conn = nullptr;
};

// `server` (postgresql://USER@HOST:PORT/DB?...) with its database name replaced.
std::string withDatabase(const std::string& server, const std::string& name);

// A database of its own on `server`, dropped (connections and all) when it goes.
class ScratchDatabase {
public:
    explicit ScratchDatabase(const std::string& server);
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;
    const std::string& url() const { return m_url; }
    const std::string& name() const { return m_name; }

private:
    std::string m_server;
    std::string m_name;
    std::string m_url;
};

// A port nobody listened on a moment ago.
int freePort();

// `xingwan-server serve --db DB --port 0`; the constructor returns once it listens.
class Instance {
public:
    Instance(const std::string& binary, const std::string& db,
        const std::vector<std::string>& extra = {});
    // Waits for "listening on"; false when it did not come within `limit`.
    bool waitListening(milliseconds limit = milliseconds(30000));
    int port() const { return m_port; }
    Process& process() { return m_process; }

private:
    Process m_process;
    int m_port = 0;
};

// HAProxy with deploy/haproxy.cfg in front of instances on loopback ports.
class Balancer {
public:
    struct Server {
        std::string status; // "UP", "DOWN", "UP 1/2", ...
        std::string check; // last check result, "L7OK" when /api/health answered 200
        long requests = 0; // requests sent to it so far
    };

    Balancer(const std::string& haproxy, const std::string& config, const std::vector<int>& ports,
        const std::string& logFile);
    int port() const { return m_port; }
    pid_t pid() const { return m_process->pid(); }
    // Per server ("xw1", "xw2", ...), from the statistics page; empty when it did not answer.
    std::map<std::string, Server> servers();
    // Until every server's last health check passed; false when that took longer than `limit`.
    bool waitHealthy(milliseconds limit = milliseconds(20000));
    // Until `name` is out of rotation; false when that took longer than `limit`.
    bool waitDown(const std::string& name, milliseconds limit);

private:
    std::optional<Process> m_process;
    int m_port = 0;
    int m_statsPort = 0;
    std::size_t m_count = 0;
};

} // namespace xwdeploy
