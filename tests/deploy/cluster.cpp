/*
 * Starts servers and a load balancer as child processes and gives tests the means to watch, signal
 * and stop them. Process is the base: Instance reads its port from the child's first output line,
 * and Balancer passes such ports to HAProxy through the environment. ScratchDatabase uses
 * short-lived Pg connections to create and drop a database whose URL can be given to the
 * instances. The usual order is database, instances, waitListening(), balancer, waitHealthy().
 * Waiting is done by polling against a deadline on the steady clock, so changes of the system time
 * do not affect it.
 */
#include "cluster.h"

#include <httplib.h>
#include <libpq-fe.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

// POSIX leaves the declaration of this variable to the program.
extern char** environ;

namespace xwdeploy {

namespace {

    using Clock = std::chrono::steady_clock;

    // An exit with code 3 gives 3; an end by SIGKILL gives -1, which no normal exit can produce.
    int decode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

    // Empty fields in the middle are kept so that positions stay aligned with the header, but an
    // empty one after the last comma is dropped: "a,,b," gives "a", "" and "b".
    std::vector<std::string> splitCsvLine(const std::string& line)
    {
        std::vector<std::string> fields;
        std::string field;
        std::istringstream in(line);
        while (std::getline(in, field, ','))
            fields.push_back(field);
        return fields;
    }

} // namespace

Process::Process(const std::string& binary, const std::vector<std::string>& args,
    const std::vector<std::string>& env, const std::string& errFile)
{
    int out[2];
    // Close-on-exec keeps both ends out of other children. A stray copy of the write end would
    // hold the pipe open, and readLine() would not see the end of output.
    if (pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    // Everything the child needs is prepared before fork: only async-signal-safe calls after.
    std::vector<std::string> argStore { binary };
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // Pointers are taken only once the store is complete, since a growing vector may move its
    // strings. The same holds for envp below.
    for (auto& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e)
        envStore.emplace_back(*e);
    envStore.insert(envStore.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (auto& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const int devnull = open("/dev/null", O_RDONLY | O_CLOEXEC);
    // Without a file name, or when the file cannot be opened, err is -1 and the child keeps the
    // parent's standard error. Appending lets several runs share one log.
    const int err = errFile.empty()
        ? -1
        : open(errFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);

    m_pid = fork();
    if (m_pid == 0) {
        // The copies made by dup2 do not carry the close-on-exec flag, so these streams survive
        // execve while the original descriptors close.
        dup2(devnull, 0);
        dup2(out[1], 1);
        if (err >= 0)
            dup2(err, 2);
        // The test blocks nothing the child needs, but a parent's mask is inherited.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // execve does not search PATH, so `binary` must be a path. It returns only on failure, and
        // the child then ends with code 127, which wait() reports.
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(devnull);
    if (err >= 0)
        close(err);
    // The parent must drop its write end, or the pipe would never report end of file after the
    // child has gone.
    close(out[1]);
    m_out = out[0];
    if (m_pid < 0) {
        // The destructor does not run when the constructor throws, so the read end is closed by
        // hand.
        close(m_out);
        throw std::runtime_error("fork failed");
    }
}

Process::~Process()
{
    // No grace period here; callers who want a clean shutdown call stop() first. The blocking
    // waitpid leaves no zombie behind.
    if (!m_reaped && m_pid > 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    if (m_out >= 0)
        close(m_out);
}

std::optional<std::string> Process::readLine(milliseconds limit)
{
    const auto deadline = Clock::now() + limit;
    while (true) {
        // The buffer is searched before the clock is checked, so a line that has already been read
        // is returned even with a limit of zero. One read may bring several lines; the rest stay
        // for the next calls.
        const auto nl = m_buffer.find('\n');
        if (nl != std::string::npos) {
            auto line = m_buffer.substr(0, nl);
            m_buffer.erase(0, nl + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        pollfd fd { m_out, POLLIN, 0 };
        // A timeout and an interrupted poll both go back to the deadline check, which decides
        // whether to go on.
        if (poll(&fd, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char buf[1024];
        const auto n = read(m_out, buf, sizeof buf);
        if (n <= 0)
            return std::nullopt; // the child closed its output: no line will come
        m_buffer.append(buf, static_cast<std::size_t>(n));
    }
}

void Process::signal(int sig)
{
    // Once reaped, the pid may belong to another process, so nothing is sent.
    if (!m_reaped && m_pid > 0)
        kill(m_pid, sig);
}

std::optional<int> Process::wait(milliseconds limit)
{
    const auto deadline = Clock::now() + limit;
    while (true) {
        int status = 0;
        // A child can be reaped only once, so the first result is stored and returned to every
        // later caller.
        if (m_reaped)
            return m_code;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_reaped = true;
            m_code = decode(status);
            return m_code;
        }
        // Checked after waitpid, so a limit of zero still makes one non-blocking test; Balancer
        // relies on this.
        if (Clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(milliseconds(10));
    }
}

std::optional<int> Process::stop(milliseconds grace)
{
    if (m_reaped)
        return m_code;
    signal(SIGTERM);
    if (const auto code = wait(grace))
        return code;
    signal(SIGKILL);
    // The child is reaped here, but its code is not returned: an empty result tells the caller
    // that SIGTERM was not enough.
    wait(milliseconds(10000));
    return std::nullopt;
}

Pg::Pg(const std::string& url)
    : m_conn(PQconnectdb(url.c_str()))
{
    if (PQstatus(m_conn) != CONNECTION_OK) {
        // The message belongs to the connection and must be copied before PQfinish frees it.
        const std::string why = PQerrorMessage(m_conn);
        PQfinish(m_conn);
        m_conn = nullptr;
        throw std::runtime_error("cannot connect to PostgreSQL: " + why);
    }
}

Pg::~Pg() { PQfinish(m_conn); }

void Pg::exec(const std::string& sql)
{
    PGresult* r = PQexec(m_conn, sql.c_str());
    const auto status = PQresultStatus(r);
    // Copied before PQclear for the same reason: the text lives in the result.
    const std::string why = PQresultErrorMessage(r);
    PQclear(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error(sql + ": " + why);
}

std::optional<std::int64_t> Pg::integer(const std::string& sql)
{
    // The limit is appended as text, so `sql` must not end in a semicolon or carry its own LIMIT.
    // A NULL in that row is left out by integers() and so looks the same as no row.
    const auto all = integers(sql + " LIMIT 1");
    return all.empty() ? std::nullopt : std::optional(all.front());
}

std::vector<std::int64_t> Pg::integers(const std::string& sql)
{
    PGresult* r = PQexec(m_conn, sql.c_str());
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        const std::string why = PQresultErrorMessage(r);
        PQclear(r);
        throw std::runtime_error(sql + ": " + why);
    }
    std::vector<std::int64_t> values;
    for (int row = 0; row < PQntuples(r); ++row) {
        if (!PQgetisnull(r, row, 0))
            values.push_back(std::strtoll(PQgetvalue(r, row, 0), nullptr, 10));
    }
    PQclear(r);
    return values;
}

std::string withDatabase(const std::string& server, const std::string& name)
{
    const auto scheme = server.find("://");
    const auto query = server.find('?');
    const auto path = server.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    const auto hostEnd = std::min(path, query);
    const auto rest = query == std::string::npos ? std::string() : server.substr(query);
    return server.substr(0, hostEnd) + "/" + name + rest;
}

ScratchDatabase::ScratchDatabase(const std::string& server)
    : m_server(server)
{
    std::random_device random;
    std::ostringstream name;
    // Letters, digits and underscores in lower case, so the name needs no quoting in SQL. The
    // random part keeps parallel runs apart.
    name << "xw_deploy_" << std::hex << random() << random();
    m_name = name.str();
    // The temporary connection closes at the end of the statement. It goes through the database
    // named in `server`, which must already exist.
    Pg(server).exec("CREATE DATABASE " + m_name);
    m_url = withDatabase(server, m_name);
}

ScratchDatabase::~ScratchDatabase()
{
    // An exception leaving a destructor would end the program, so a failed drop is swallowed.
    try {
        // FORCE: instances killed on purpose may leave sessions the server has not reaped yet.
        Pg(m_server).exec("DROP DATABASE IF EXISTS " + m_name + " WITH (FORCE)");
    } catch (const std::exception&) {
        // The cluster is thrown away after the run anyway.
    }
}

int freePort()
{
    // Binding to port 0 lets the kernel choose, and getsockname reads the choice back. The socket
    // is closed before returning, so the port is not reserved and another process may take it.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    int port = 0;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0
        && getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) == 0)
        port = ntohs(a.sin_port);
    if (fd >= 0)
        close(fd);
    if (port == 0)
        throw std::runtime_error("no free port");
    return port;
}

Instance::Instance(
    const std::string& binary, const std::string& db, const std::vector<std::string>& extra)
    : m_process(binary, [&] {
        // Port 0 makes the server pick its own port, so instances cannot collide; waitListening()
        // learns the number. The lambda is there because the arguments are needed in the
        // initializer list.
        std::vector<std::string> args { "serve", "--db", db, "--port", "0" };
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }())
{
}

bool Instance::waitListening(milliseconds limit)
{
    const auto line = m_process.readLine(limit);
    const std::string prefix = "listening on 127.0.0.1:";
    if (!line || line->rfind(prefix, 0) != 0)
        return false;
    m_port = std::atoi(line->c_str() + prefix.size());
    return m_port > 0;
}

Balancer::Balancer(const std::string& haproxy, const std::string& config,
    const std::vector<int>& ports, const std::string& logFile)
    : m_count(ports.size())
{
    // The ports are free when picked but may be taken before HAProxy binds them: pick again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_port = freePort();
        m_statsPort = freePort();
        std::vector<std::string> env {
            "XW_FRONT_ADDR=127.0.0.1:" + std::to_string(m_port),
            "XW_STATS_ADDR=127.0.0.1:" + std::to_string(m_statsPort),
        };
        // Numbering starts at 1: ports 5001 and 5002 become XW_INSTANCE_1_PORT=5001 and
        // XW_INSTANCE_2_PORT=5002.
        for (std::size_t i = 0; i < ports.size(); ++i)
            env.push_back(
                "XW_INSTANCE_" + std::to_string(i + 1) + "_PORT=" + std::to_string(ports[i]));
        // "-db" keeps HAProxy in the foreground, so the child watched and signalled here is the
        // running balancer and not a launcher that exits at once.
        m_process.emplace(haproxy, std::vector<std::string> { "-db", "-f", config }, env, logFile);
        const auto deadline = Clock::now() + milliseconds(10000);
        while (Clock::now() < deadline) {
            if (m_process->wait(milliseconds(0)))
                break; // ended: the config or a port was refused
            // Shows that the statistics page answers and lists every server, not that they are
            // healthy; waitHealthy() checks that.
            if (servers().size() == ports.size())
                return;
            std::this_thread::sleep_for(milliseconds(20));
        }
        // Ends a HAProxy that is still running before the next attempt picks new ports.
        m_process.reset();
    }
    throw std::runtime_error("HAProxy did not start; see " + logFile);
}

std::map<std::string, Balancer::Server> Balancer::servers()
{
    httplib::Client client("127.0.0.1", m_statsPort);
    client.set_connection_timeout(2);
    client.set_read_timeout(5);
    client.set_url_encode(false); // ";csv" must reach HAProxy as it is
    const auto answer = client.Get("/stats;csv");
    std::map<std::string, Server> out;
    // No answer is normal while HAProxy starts, so it gives an empty map and the callers poll
    // again.
    if (!answer || answer->status != 200)
        return out;
    std::istringstream lines(answer->body);
    std::string line;
    std::getline(lines, line);
    // The header line begins with "# ", which would otherwise become part of the first column's
    // name.
    if (line.rfind("# ", 0) == 0)
        line.erase(0, 2);
    const auto header = splitCsvLine(line);
    // Columns are found by name, so the code does not depend on their order. A missing one throws,
    // since waiting would not bring it.
    const auto column = [&](const std::string& name) {
        for (std::size_t i = 0; i < header.size(); ++i) {
            if (header[i] == name)
                return i;
        }
        throw std::runtime_error("HAProxy statistics lack the column " + name);
    };
    const auto proxy = column("pxname"), server = column("svname"), status = column("status"),
               check = column("check_status"), sessions = column("stot");
    while (std::getline(lines, line)) {
        const auto f = splitCsvLine(line);
        // Keeps the rows of single servers in the proxy "instances"; its BACKEND row holds totals
        // and would count as one more server.
        if (f.size() < header.size() || f[proxy] != "instances" || f[server] == "BACKEND")
            continue;
        out[f[server]] = { f[status], f[check], std::atol(f[sessions].c_str()) };
    }
    return out;
}

bool Balancer::waitHealthy(milliseconds limit)
{
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
        const auto now = servers();
        // The size test matters: an unanswered request gives an empty map, and the loop alone
        // would call that healthy.
        bool all = now.size() == m_count;
        // The status must be exactly "UP"; a transitional "UP 1/2" does not count.
        for (const auto& [name, s] : now)
            all = all && s.status == "UP" && s.check == "L7OK";
        if (all)
            return true;
        std::this_thread::sleep_for(milliseconds(50));
    }
    return false;
}

bool Balancer::waitDown(const std::string& name, milliseconds limit)
{
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
        const auto now = servers();
        const auto s = now.find(name);
        // A prefix test, so "DOWN 1/2" counts as down as well. A name absent from the map is not
        // taken as down, because the page may just not have answered.
        if (s != now.end() && s->second.status.rfind("DOWN", 0) == 0)
            return true;
        std::this_thread::sleep_for(milliseconds(20));
    }
    return false;
}

} // namespace xwdeploy
