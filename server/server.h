// The HTTP(S) service: storage, routes and the listening socket, usable in-process by tests.
#pragma once

#include "timetext.h"

#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace xw {

class Database;
class Router;
struct Service;

struct ServerOptions {
    std::string dbPath;
    std::string host = "127.0.0.1";
    int port = 0; // 0: any free port
    std::string tlsCert; // both set: HTTPS
    std::string tlsKey;
    int threads = 32;
    Clock clock = systemSeconds;
};

class Server {
public:
    // Opens and migrates the database and loads the certificate; throws std::runtime_error
    // (DbError for the database) with a clear message when either fails.
    explicit Server(ServerOptions options);
    ~Server();

    // Binds the socket (connections queue from here on); returns the port, throws on failure.
    int bind();
    // Serves until stop(); returns false when serving failed.
    bool run();
    void stop();

    // For tests: bind and serve on a background thread; the destructor stops and joins it.
    int start();

    int port() const { return m_port; }
    bool tls() const { return !m_options.tlsCert.empty(); }

private:
    ServerOptions m_options;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<Service> m_service;
    std::unique_ptr<Router> m_router;
    std::unique_ptr<httplib::Server> m_http;
    std::thread m_thread;
    int m_port = -1;
};

} // namespace xw
