// Beast on Asio: one small session object per connection, no thread held while a client is
// idle or slow. The only file that includes Beast.
#include "httpserver.h"

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <array>
#include <atomic>
#include <optional>
#include <stdexcept>
#include <thread>

namespace xw {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using PlainStream = beast::tcp_stream;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;

namespace {

    // What an over-limit connection may still send us while its refusal goes out, so the
    // refusal is not lost to a reset; read into a fixed buffer and thrown away.
    constexpr std::size_t kDrainBytes = 256 * 1024;
    constexpr auto kDrainTime = std::chrono::seconds(2);
    // Connections beyond the table that still get a refusal before they are closed.
    constexpr std::size_t kRefusalSlack = 64;
    // What a connection reads into between requests; a member's poll is about 300 bytes.
    constexpr std::size_t kIdleBufferBytes = 1024;

} // namespace

struct HttpServer::Impl {
    HttpServerOptions options;
    HttpHandler handler;
    Refusal refusal;
    // Declared before the io_context: sessions still queued in it reach these as it goes.
    std::atomic<std::size_t> open { 0 };
    std::optional<asio::ssl::context> tls;
    asio::io_context io;
    tcp::acceptor acceptor { io };
    asio::steady_timer acceptPause { io };
    std::size_t maxConnections = 0;

    Impl(HttpServerOptions o, HttpHandler h, Refusal r)
        : options(std::move(o))
        , handler(std::move(h))
        , refusal(std::move(r))
        , io(std::max(1, options.ioThreads))
    {
    }

    void accept();
    template <class Stream> void startSession(tcp::socket socket, bool refuse);
};

namespace {

    template <class Stream> class Session : public std::enable_shared_from_this<Session<Stream>> {
    public:
        template <class... StreamArgs>
        Session(HttpServer::Impl& server, bool refuseAll, StreamArgs&&... args)
            : m_server(server)
            , m_stream(std::forward<StreamArgs>(args)...)
            , m_refuseAll(refuseAll)
            , m_buffer(server.options.limits.readBufferBytes())
        {
            ++m_server.open;
            beast::error_code ec;
            const auto peer = lowest().socket().remote_endpoint(ec);
            if (!ec)
                m_peer = peer.address().to_string();
        }
        ~Session() { --m_server.open; }

        void start()
        {
            if constexpr (std::is_same_v<Stream, TlsStream>) {
                lowest().expires_after(m_server.options.limits.requestDeadline);
                m_stream.async_handshake(asio::ssl::stream_base::server,
                    [self = this->shared_from_this()](beast::error_code ec) {
                        if (!ec)
                            self->begin();
                    });
            } else {
                begin();
            }
        }

    private:
        beast::tcp_stream& lowest() { return beast::get_lowest_layer(m_stream); }
        const HttpLimits& limits() const { return m_server.options.limits; }

        void begin()
        {
            if (m_refuseAll)
                refuse(503);
            else
                awaitRequest();
        }

        // Between requests only the idle timeout applies; the first byte starts the deadline
        // for the whole request, so a byte now and then cannot keep a request open.
        void awaitRequest()
        {
            if (m_buffer.size() > 0)
                return readHead();
            // Thousands of connections wait here: each keeps a small buffer, not the largest
            // request it ever read.
            if (m_buffer.capacity() > kIdleBufferBytes)
                m_buffer.shrink_to_fit();
            lowest().expires_after(limits().idleTimeout);
            m_stream.async_read_some(m_buffer.prepare(kIdleBufferBytes),
                [self = this->shared_from_this()](beast::error_code ec, std::size_t n) {
                    if (ec)
                        return self->close();
                    self->m_buffer.commit(n);
                    self->readHead();
                });
        }

        void readHead()
        {
            m_parser.emplace();
            m_parser->header_limit(static_cast<std::uint32_t>(limits().headerBytes));
            m_parser->body_limit(limits().bodyBytes);
            lowest().expires_after(limits().requestDeadline);
            http::async_read_header(m_stream, m_buffer, *m_parser,
                [self = this->shared_from_this()](
                    beast::error_code ec, std::size_t) { self->onHead(ec); });
        }

        void onHead(beast::error_code ec)
        {
            if (ec)
                return failed(ec);
            const auto& head = m_parser->get();
            // Two values of a header we act on leave room for two readings of one request
            // (a proxy may take the other one).
            for (const auto field : { http::field::content_encoding, http::field::content_type,
                     http::field::content_length, http::field::transfer_encoding,
                     http::field::authorization, http::field::host }) {
                if (head.count(field) > 1)
                    return refuse(400);
            }
            const auto encoding = head[http::field::content_encoding];
            if (!encoding.empty() && !beast::iequals(encoding, "identity"))
                return refuse(415); // never unpacked: a small body could grow without bound
            // Chunks are the only transfer coding read; "gzip, chunked" would be packed bytes.
            const auto transfer = head[http::field::transfer_encoding];
            if (!transfer.empty() && !beast::iequals(transfer, "chunked"))
                return refuse(415);
            // Refused on the announcement, without waiting for a body that may never end.
            if (const auto length = m_parser->content_length();
                length && *length > limits().bodyBytes)
                return refuse(413);
            if (m_parser->is_done())
                return process();
            if (beast::iequals(head[http::field::expect], "100-continue")) {
                // Answered by hand: Beast leaves it to us, and some clients wait for it.
                static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
                return asio::async_write(m_stream, asio::buffer(kContinue),
                    [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                        if (ec)
                            return self->close();
                        self->readBody();
                    });
            }
            readBody();
        }

        void readBody()
        {
            http::async_read(m_stream, m_buffer, *m_parser,
                [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                    if (ec)
                        return self->failed(ec);
                    self->process();
                });
        }

        void failed(beast::error_code ec)
        {
            if (ec == http::error::header_limit)
                return refuse(431);
            if (ec == http::error::body_limit || ec == http::error::buffer_overflow)
                return refuse(413);
            if (ec == beast::error::timeout || ec == http::error::end_of_stream
                || ec == asio::error::operation_aborted || ec == asio::error::eof
                || ec == asio::error::connection_reset)
                return close();
            refuse(400);
        }

        void process()
        {
            lowest().expires_never();
            auto& message = m_parser->get();
            HttpRequest request;
            request.method = std::string(message.method_string());
            splitTarget(message.target(), request);
            for (const auto& field : message) {
                std::string name(field.name_string());
                for (auto& ch : name)
                    ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                request.headers.emplace_back(std::move(name), std::string(field.value()));
            }
            request.body = std::move(message.body());
            request.peer = m_peer;
            m_keepAlive = message.keep_alive();
            m_parser.reset();
            auto executor = m_stream.get_executor();
            m_server.handler(std::move(request),
                [self = this->shared_from_this(), executor](HttpResponse response) {
                    asio::post(executor, [self, response = std::move(response)]() mutable {
                        self->write(std::move(response), false);
                    });
                });
        }

        void refuse(int status) { write(m_server.refusal(status), true); }

        // The head is written by hand and sent with the body in one gather write: the same
        // bytes Beast's serializer would send, without its per-answer field list.
        void write(HttpResponse response, bool refusal)
        {
            m_closing = refusal || !m_keepAlive;
            const auto status = static_cast<unsigned>(response.status);
            const auto reason = http::obsolete_reason(http::int_to_status(status));
            m_head.clear();
            m_head.append("HTTP/1.1 ")
                .append(std::to_string(status))
                .append(" ")
                .append(reason.data(), reason.size())
                .append("\r\nContent-Type: ")
                .append(response.contentType)
                .append(m_closing ? "\r\nConnection: close" : "")
                .append("\r\nContent-Length: ")
                .append(std::to_string(response.text().size()))
                .append("\r\n\r\n");
            m_body = std::move(response.body);
            m_sharedBody = std::move(response.sharedBody);
            lowest().expires_after(limits().writeTimeout);
            const std::array<asio::const_buffer, 2> out { asio::buffer(m_head),
                asio::buffer(m_sharedBody ? *m_sharedBody : m_body) };
            asio::async_write(m_stream, out,
                [self = this->shared_from_this(), refusal](beast::error_code ec, std::size_t) {
                    if (ec)
                        return self->close();
                    if (refusal)
                        return self->drain();
                    if (self->m_closing)
                        return self->finish();
                    // An idle connection keeps no answer.
                    std::string().swap(self->m_body);
                    self->m_sharedBody.reset();
                    self->awaitRequest();
                });
        }

        // After a refusal the rest of the request is read and dropped for a bounded time.
        void drain()
        {
            beast::error_code ignored;
            if constexpr (std::is_same_v<Stream, PlainStream>)
                lowest().socket().shutdown(tcp::socket::shutdown_send, ignored);
            lowest().expires_after(kDrainTime);
            drainMore();
        }

        void drainMore()
        {
            if (m_drained >= kDrainBytes)
                return close();
            if (!m_scratch)
                m_scratch = std::make_unique<std::array<char, 4096>>();
            m_stream.async_read_some(asio::buffer(*m_scratch),
                [self = this->shared_from_this()](beast::error_code ec, std::size_t n) {
                    if (ec)
                        return self->close();
                    self->m_drained += n;
                    self->drainMore();
                });
        }

        void finish()
        {
            beast::error_code ignored;
            lowest().socket().shutdown(tcp::socket::shutdown_send, ignored);
            lowest().expires_after(kDrainTime);
            drainMore(); // until the client closes its side
        }

        void close()
        {
            beast::error_code ignored;
            lowest().socket().close(ignored);
        }

        HttpServer::Impl& m_server;
        Stream m_stream;
        bool m_refuseAll;
        bool m_keepAlive = false;
        // Bounded: a line that never ends (a chunk extension, a trailer) fails the read with
        // buffer_overflow instead of growing it.
        beast::flat_buffer m_buffer;
        std::string m_peer;
        std::optional<http::request_parser<http::string_body>> m_parser;
        bool m_closing = false;
        std::string m_head;
        std::string m_body;
        std::shared_ptr<const std::string> m_sharedBody;
        std::size_t m_drained = 0;
        std::unique_ptr<std::array<char, 4096>> m_scratch; // only while draining
    };

} // namespace

template <class Stream> void HttpServer::Impl::startSession(tcp::socket socket, bool refuse)
{
    if constexpr (std::is_same_v<Stream, TlsStream>)
        std::make_shared<Session<TlsStream>>(*this, refuse, std::move(socket), *tls)->start();
    else
        std::make_shared<Session<PlainStream>>(*this, refuse, std::move(socket))->start();
}

void HttpServer::Impl::accept()
{
    acceptor.async_accept(asio::make_strand(io), [this](beast::error_code ec, tcp::socket socket) {
        if (ec == asio::error::operation_aborted || !acceptor.is_open())
            return;
        if (ec) {
            // Out of descriptors or buffers: the waiting connection stays queued; try again soon
            // instead of spinning.
            acceptPause.expires_after(std::chrono::milliseconds(50));
            acceptPause.async_wait([this](beast::error_code e) {
                if (!e)
                    accept();
            });
            return;
        }
        const auto count = open.load();
        if (count < maxConnections + kRefusalSlack) {
            beast::error_code ignored;
            socket.set_option(tcp::no_delay(true), ignored);
            const bool refuse = count >= maxConnections;
            if (tls)
                startSession<TlsStream>(std::move(socket), refuse);
            else
                startSession<PlainStream>(std::move(socket), refuse);
        }
        accept();
    });
}

HttpServer::HttpServer(HttpServerOptions options, HttpHandler handler, Refusal refusal)
    : m_impl(std::make_unique<Impl>(std::move(options), std::move(handler), std::move(refusal)))
{
    auto& o = m_impl->options;
    if (o.tlsCert.empty() != o.tlsKey.empty())
        throw std::runtime_error("--tls-cert and --tls-key must be given together");
    if (!o.tlsCert.empty()) {
        try {
            auto& ctx = m_impl->tls.emplace(asio::ssl::context::tls_server);
            ctx.set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2
                | asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1
                | asio::ssl::context::no_tlsv1_1);
            ctx.use_certificate_chain_file(o.tlsCert);
            ctx.use_private_key_file(o.tlsKey, asio::ssl::context::pem);
        } catch (const std::exception&) {
            throw std::runtime_error(
                "cannot load the TLS certificate " + o.tlsCert + " and key " + o.tlsKey);
        }
    }
    // Descriptors kept back for the database, its journal and the listening socket.
    const std::size_t files = raiseOpenFileLimit();
    const std::size_t usable = files > 256 ? files - 128 : files / 2;
    const std::size_t affordable = std::max<std::size_t>(
        1, o.limits.memoryBudget / std::max<std::size_t>(1, o.limits.connectionBytes()));
    m_impl->maxConnections = o.limits.maxConnections == 0
        ? std::min(usable - std::min(usable / 2, kRefusalSlack), affordable)
        : o.limits.maxConnections;
}

HttpServer::~HttpServer()
{
    stop();
    m_impl->io.stop();
}

int HttpServer::bind()
{
    auto& impl = *m_impl;
    beast::error_code ec;
    tcp::resolver resolver(impl.io);
    const auto found = resolver.resolve(impl.options.host, std::to_string(impl.options.port),
        tcp::resolver::numeric_service | tcp::resolver::passive, ec);
    const std::string where = impl.options.host + ":" + std::to_string(impl.options.port);
    if (ec || found.empty())
        throw std::runtime_error("cannot listen on " + where + " (unknown address)");
    const auto endpoint = found.begin()->endpoint();
    impl.acceptor.open(endpoint.protocol(), ec);
    // SO_REUSEADDR only (never SO_REUSEPORT): a restart binds again at once, a busy port is
    // refused instead of shared with a second server and its database.
    if (!ec)
        impl.acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec)
        impl.acceptor.bind(endpoint, ec);
    if (!ec)
        impl.acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        impl.acceptor.close(ec);
        throw std::runtime_error("cannot listen on " + where + " (in use or not allowed)");
    }
    return impl.acceptor.local_endpoint().port();
}

std::string HttpServer::boundAddress() const
{
    beast::error_code ec;
    const auto endpoint = m_impl->acceptor.local_endpoint(ec);
    if (ec)
        return {};
    const auto address = endpoint.address().to_string();
    const auto port = std::to_string(endpoint.port());
    return endpoint.address().is_v6() ? "[" + address + "]:" + port : address + ":" + port;
}

void HttpServer::run()
{
    auto& impl = *m_impl;
    asio::post(impl.io, [&impl] { impl.accept(); });
    std::vector<std::thread> more;
    for (int i = 1; i < impl.options.ioThreads; ++i)
        more.emplace_back([&impl] { impl.io.run(); });
    impl.io.run();
    for (auto& t : more)
        t.join();
}

void HttpServer::stop()
{
    auto& impl = *m_impl;
    asio::post(impl.io, [&impl] {
        beast::error_code ignored;
        impl.acceptor.close(ignored);
        impl.acceptPause.cancel();
    });
    impl.io.stop();
}

void HttpServer::after(std::chrono::milliseconds delay, std::function<void()> task)
{
    auto timer = std::make_shared<asio::steady_timer>(m_impl->io, delay);
    timer->async_wait([timer, task = std::move(task)](beast::error_code ec) {
        if (!ec)
            task();
    });
}

std::size_t HttpServer::openConnections() const { return m_impl->open.load(); }
std::size_t HttpServer::maxConnections() const { return m_impl->maxConnections; }

} // namespace xw
