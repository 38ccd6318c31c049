#include "server.h"

#include "crypto.h"
#include "database.h"
#include "router.h"
#include "routes.h"
#include "service.h"

#include <httplib.h>

#include <sys/socket.h>

#include <chrono>
#include <stdexcept>

namespace xw {

namespace {

    // Gives access to the listening socket, whose backlog httplib fixes at 5: a burst of new
    // connections would then wait a whole SYN retry (1 s) each.
    template <class Base> class Listener : public Base {
    public:
        using Base::Base;
        void widenBacklog() { ::listen(this->svr_sock_, SOMAXCONN); }
    };

    using PlainListener = Listener<httplib::Server>;
    using TlsListener = Listener<httplib::SSLServer>;

} // namespace

Server::Server(ServerOptions options)
    : m_options(std::move(options))
{
    if (!crypto::init())
        throw std::runtime_error("libsodium could not be initialised");
    if (m_options.tlsCert.empty() != m_options.tlsKey.empty())
        throw std::runtime_error("--tls-cert and --tls-key must be given together");
    m_db = std::make_unique<Database>(m_options.dbPath, m_options.threads / 2 + 2);
    m_service = std::make_unique<Service>(*m_db, m_options.clock);
    m_router = std::make_unique<Router>(*m_service, allRoutes());
    if (tls()) {
        m_http = std::make_unique<TlsListener>(m_options.tlsCert.c_str(), m_options.tlsKey.c_str());
        if (!m_http->is_valid())
            throw std::runtime_error("cannot load the TLS certificate " + m_options.tlsCert
                + " and key " + m_options.tlsKey);
    } else {
        m_http = std::make_unique<PlainListener>();
    }
    const auto threads = static_cast<std::size_t>(std::max(2, m_options.threads));
    m_http->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    // A kept-alive connection holds a worker while idle, so idle ones are let go quickly.
    m_http->set_keep_alive_timeout(2);
    // httplib's default adds SO_REUSEPORT, which lets a second server take the same port
    // silently and split the traffic between two databases. Only SO_REUSEADDR is kept, so a
    // restart can bind again at once while a busy port is refused.
    m_http->set_socket_options([](int sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    m_http->set_read_timeout(10);
    m_http->set_write_timeout(10);
    m_router->install(*m_http);
}

Server::~Server()
{
    stop();
    if (m_thread.joinable())
        m_thread.join();
}

int Server::bind()
{
    m_port = m_options.port == 0
        ? m_http->bind_to_any_port(m_options.host)
        : (m_http->bind_to_port(m_options.host, m_options.port) ? m_options.port : -1);
    if (m_port < 0)
        throw std::runtime_error("cannot listen on " + m_options.host + ":"
            + std::to_string(m_options.port) + " (in use or not allowed)");
    if (tls())
        static_cast<TlsListener&>(*m_http).widenBacklog();
    else
        static_cast<PlainListener&>(*m_http).widenBacklog();
    return m_port;
}

bool Server::run() { return m_http->listen_after_bind(); }

void Server::stop()
{
    if (m_http)
        m_http->stop();
}

int Server::start()
{
    const int port = bind();
    m_thread = std::thread([this] { run(); });
    // stop() is a no-op until the loop runs, so hand the server over only once it does.
    while (!m_http->is_running() && m_thread.joinable())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return port;
}

} // namespace xw
