#include "server.h"

#include "address.h"
#include "crypto.h"
#include "database.h"
#include "router.h"
#include "routes.h"
#include "service.h"
#include "workpool.h"

#include <stdexcept>

namespace xw {

Server::Server(ServerOptions options)
    : m_options(std::move(options))
{
    if (!crypto::init())
        throw std::runtime_error("libsodium could not be initialised");
    if (m_options.tlsCert.empty() != m_options.tlsKey.empty())
        throw std::runtime_error("--tls-cert and --tls-key must be given together");
    const int workers = std::max(1, m_options.threads);
    const int hashers = std::max(1, m_options.passwordChecks);
    // On SQLite one writer runs every write (they share each commit) and reads take one
    // connection per worker. On PostgreSQL writes run side by side, and the limits and
    // presence shared between instances may take a second connection inside a request.
    const bool shared = isPostgresTarget(m_options.dbPath);
    const int writers = shared ? workers : 1;
    const int connections = (workers + writers + hashers) * (shared ? 2 : 1) + 2;
    m_db = openDatabase(m_options.dbPath, connections);
    m_service = std::make_unique<Service>(*m_db, m_options.clock, m_options.service);
    m_router = std::make_unique<Router>(*m_service, allRoutes());
    HttpServerOptions http;
    http.host = m_options.host;
    http.port = m_options.port;
    http.tlsCert = m_options.tlsCert;
    http.tlsKey = m_options.tlsKey;
    http.ioThreads = m_options.ioThreads;
    http.limits = m_options.limits;
    m_http = std::make_unique<HttpServer>(
        http,
        [this](HttpRequest request, Respond respond) {
            dispatch(std::move(request), std::move(respond));
        },
        [limits = m_options.limits](int status) { return Router::refusal(status, limits); });
    // Requests that wait together are served together: reads in one snapshot, writes in one
    // commit by the one writer. A batch is small enough that its first answer is not held up.
    constexpr std::size_t kReadBatch = 32;
    constexpr std::size_t kWriteBatch = 64;
    m_reads = std::make_unique<WorkPool>(
        workers, m_options.queueLimit, kReadBatch, [this](std::vector<WorkPool::Task>& tasks) {
            m_db->readTogether([&] {
                for (auto& task : tasks)
                    task();
            });
        });
    m_writes = std::make_unique<WorkPool>(writers, m_options.queueLimit,
        m_db->batchesWrites() ? kWriteBatch : 1, [this](std::vector<WorkPool::Task>& tasks) {
            m_db->writeTogether([&] {
                for (auto& task : tasks)
                    task();
            });
        });
    m_passwords = std::make_unique<WorkPool>(hashers, m_options.passwordQueueLimit);
}

Server::~Server()
{
    stop();
    if (m_thread.joinable())
        m_thread.join();
    m_passwords.reset();
    m_writes.reset();
    m_reads.reset();
}

// A request on its way through the workers.
struct Server::Job {
    const Route* route;
    HttpRequest request;
    Respond respond;
    Arrival arrival;
};

// Runs on an I/O thread: unknown paths and members' routes without a token are answered at
// once, everything else goes to a worker. Reads, writes and logins have workers of their own:
// polls never queue behind a flush to disk, and a burst of password hashes neither takes all
// the memory nor delays anyone else.
void Server::dispatch(HttpRequest request, Respond respond)
{
    const Route* route = m_router->find(request);
    if (!route)
        return respond(Router::refusal(status::kNotFound));
    if (route->access == Access::Member && bearerToken(request).empty())
        return respond(Router::send(signInFirst()));
    auto client
        = clientAddress(request.peer, request.header("x-forwarded-for"), m_options.trustedProxies);
    auto job = std::make_shared<Job>(
        Job { route, std::move(request), std::move(respond), { std::move(client), false } });
    if (route->tx == Tx::Own) {
        // A client gets a few password checks at once; the rest of them stay for others.
        if (!m_service->logins.admit(job->arrival.client))
            return job->respond(Router::send(
                Reply::refuse(status::kTooMany, "同一地址的登录请求太多，请稍后再试")));
        job->respond = [this, client = job->arrival.client, respond = std::move(job->respond)](
                           HttpResponse response) {
            m_service->logins.release(client);
            respond(std::move(response));
        };
        return queue(*m_passwords, job);
    }
    if (route->tx == Tx::Write && route->access == Access::Member) {
        // The one writer is kept for members: a token is looked up among the reads first.
        const bool queued = m_reads->submit([this, job] {
            if (!m_router->sessionOf(job->request))
                return job->respond(Router::send(signInFirst()));
            queue(*m_writes, job);
        });
        if (!queued)
            job->respond(Router::refusal(status::kBusy));
        return;
    }
    queue(route->tx == Tx::Write ? *m_writes : *m_reads, job);
}

void Server::queue(WorkPool& pool, const std::shared_ptr<Job>& job)
{
    const bool queued = pool.submit([this, &pool, job] {
        const auto reply = m_router->handle(*job->route, job->request, job->arrival);
        if (reply.later.count() > 0 && !job->arrival.delayed) {
            job->arrival.delayed = true;
            m_http->after(reply.later, [this, &pool, job] { queue(pool, job); });
            return;
        }
        if (reply.needsWriter && !job->arrival.writing) {
            job->arrival.writing = true;
            return queue(*m_writes, job);
        }
        auto answer = std::make_shared<HttpResponse>(Router::send(reply));
        // A write is answered once it is on disk; when its batch's commit fails, it failed.
        m_db->whenDurable([job, answer] { job->respond(std::move(*answer)); },
            [job] { job->respond(Router::refusal(status::kInternal)); });
    });
    if (!queued)
        job->respond(Router::refusal(status::kBusy));
}

int Server::bind()
{
    m_port = m_http->bind();
    return m_port;
}

std::string Server::boundAddress() const { return m_http->boundAddress(); }

bool Server::run()
{
    try {
        m_http->run();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void Server::stop()
{
    if (m_http)
        m_http->stop();
}

int Server::start()
{
    const int port = bind();
    m_thread = std::thread([this] { run(); });
    return port;
}

std::size_t Server::openConnections() const { return m_http->openConnections(); }

} // namespace xw
