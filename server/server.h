// The HTTP(S) service: storage, routes and the listening socket, usable in-process by tests.
#pragma once

#include "httpserver.h"
#include "service.h"
#include "timetext.h"

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace xw {

class Database;
class Router;
class WorkPool;
struct Service;

struct ServerOptions {
    std::string dbPath;
    std::string host = "127.0.0.1";
    int port = 0; // 0: any free port
    std::string tlsCert; // both set: HTTPS
    std::string tlsKey;
    int threads = 2; // workers for reading requests (SQLite); the I/O threads are apart
    int ioThreads = 2;
    int passwordChecks = 2; // password hashes at once (19 MiB each)
    // Requests waiting for a worker before "busy": every member's first poll after a restart
    // arrives at once.
    std::size_t queueLimit = 16384;
    std::size_t passwordQueueLimit = 32; // logins waiting for a hash check before "busy"
    HttpLimits limits;
    Clock clock = systemSeconds;
    // Peers whose X-Forwarded-For names the client (a balancer in front); anyone else's is
    // ignored. Numeric addresses, as canonicalAddress writes them.
    std::vector<std::string> trustedProxies;
    ServiceSettings service;
};

class Server {
public:
    // Opens and migrates the database and loads the certificate; throws std::runtime_error
    // (DbError for the database) with a clear message when either fails.
    explicit Server(ServerOptions options);
    ~Server();

    // Binds the socket (connections queue from here on); returns the port, throws on failure.
    int bind();
    // "127.0.0.1:PORT" as bound.
    std::string boundAddress() const;
    // Serves until stop(); returns false when serving failed.
    bool run();
    // Safe from any thread and before run().
    void stop();

    // For tests: bind and serve on a background thread; the destructor stops and joins it.
    int start();

    int port() const { return m_port; }
    bool tls() const { return !m_options.tlsCert.empty(); }
    std::size_t openConnections() const;

private:
    struct Job;
    void dispatch(HttpRequest request, Respond respond);
    void queue(WorkPool& pool, const std::shared_ptr<Job>& job);

    ServerOptions m_options;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<Service> m_service;
    std::unique_ptr<Router> m_router;
    std::unique_ptr<HttpServer> m_http;
    // Declared after m_http so they finish (and drop their answers) before it goes.
    std::unique_ptr<WorkPool> m_reads;
    std::unique_ptr<WorkPool> m_writes;
    std::unique_ptr<WorkPool> m_passwords;
    std::thread m_thread;
    int m_port = -1;
};

} // namespace xw
