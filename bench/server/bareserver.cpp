/*
 * Serves one fixed JSON body to every HTTP request, over connections that stay open as long as the
 * client wants. An accept loop hands each new socket to a session, which alternates between
 * reading a request and writing the answer. The io_context is shared by a set of threads, with a
 * strand per connection. bind() must come before run(), which blocks its caller.
 */
#include "bareserver.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <thread>
#include <vector>

namespace xwbench {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

    // Owned only by the handler of its pending operation: when a handler starts no further one,
    // the last reference goes and the socket closes. Its strand keeps handlers from overlapping,
    // so there are no locks.
    class Session : public std::enable_shared_from_this<Session> {
    public:
        Session(tcp::socket socket, const std::string& body)
            : m_stream(std::move(socket))
            , m_body(body)
        {
        }

        void read()
        {
            // Clears the previous request's fields. m_buffer is kept, as it may already hold the
            // start of the next request.
            m_request = {};
            http::async_read(m_stream, m_buffer, m_request,
                [self = shared_from_this()](beast::error_code ec, std::size_t) {
                    if (ec)
                        return;
                    self->write();
                });
        }

    private:
        void write()
        {
            // A member, because async_write uses the message until its handler runs.
            m_response = {};
            m_response.result(http::status::ok);
            m_response.version(11);
            m_response.set(http::field::content_type, "application/json; charset=utf-8");
            m_response.body() = m_body;
            // Depends on the version set above: HTTP/1.1 keeps alive by default. prepare_payload()
            // then takes Content-Length from the finished body.
            m_response.keep_alive(m_request.keep_alive());
            m_response.prepare_payload();
            http::async_write(m_stream, m_response,
                [self = shared_from_this()](beast::error_code ec, std::size_t) {
                    if (!ec && self->m_response.keep_alive())
                        self->read();
                });
        }

        beast::tcp_stream m_stream;
        const std::string& m_body;
        beast::flat_buffer m_buffer;
        http::request<http::string_body> m_request;
        http::response<http::string_body> m_response;
    };

} // namespace

struct BareServer::Impl {
    Impl(std::string b, int t)
        : body(std::move(b))
        , threads(t)
    {
    }
    std::string body;
    int threads;
    // Destroyed after the acceptor but before body, so sessions still held by pending handlers go
    // while the string they refer to exists.
    asio::io_context io;
    tcp::acceptor acceptor { io };

    void accept()
    {
        acceptor.async_accept(
            asio::make_strand(io), [this](beast::error_code ec, tcp::socket socket) {
                if (!ec) {
                    socket.set_option(tcp::no_delay(true), ec);
                    std::make_shared<Session>(std::move(socket), body)->read();
                }
                // Also after an error, or one failed accept would end the loop.
                accept();
            });
    }
};

BareServer::BareServer(std::string body, int ioThreads)
    : m_impl(std::make_unique<Impl>(std::move(body), ioThreads))
{
}

BareServer::~BareServer() = default;

int BareServer::bind()
{
    // Port 0 lets the system choose; the real port is read back after binding.
    const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
    m_impl->acceptor.open(endpoint.protocol());
    m_impl->acceptor.set_option(tcp::acceptor::reuse_address(true));
    m_impl->acceptor.bind(endpoint);
    m_impl->acceptor.listen(asio::socket_base::max_listen_connections);
    return m_impl->acceptor.local_endpoint().port();
}

void BareServer::run()
{
    // Must be pending before run(), which returns at once when there is no work.
    m_impl->accept();
    std::vector<std::thread> more;
    // Starts at 1 because the caller is a worker too: ioThreads = 2 starts one extra thread.
    for (int i = 1; i < m_impl->threads; ++i)
        more.emplace_back([this] { m_impl->io.run(); });
    m_impl->io.run();
    for (auto& t : more)
        t.join();
}

} // namespace xwbench
