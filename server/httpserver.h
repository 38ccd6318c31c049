// The HTTP(S) layer: event-driven connections on a few I/O threads. Requests are read whole
// within limits and handed to the owner, which answers later from any thread. No Boost here,
// so only httpserver.cpp pays for compiling it.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace xw {

struct HttpRequest {
    std::string method; // "GET", "POST", ...
    std::string path; // without the query
    std::vector<std::pair<std::string, std::string>> params; // decoded query, in order
    std::vector<std::pair<std::string, std::string>> headers; // names in lower case
    std::string body;
    std::string peer; // the socket's remote address, "127.0.0.1" or "::1"

    // The first value, or "" (header names are matched without regard to case).
    std::string header(std::string_view name) const;
    bool hasParam(std::string_view key) const;
    std::string param(std::string_view key) const;
};

struct HttpResponse {
    int status = 200;
    std::string body;
    std::string contentType = "application/json; charset=utf-8";
    // When set, sent instead of `body`: an answer kept for many requests goes out uncopied.
    std::shared_ptr<const std::string> sharedBody;

    const std::string& text() const { return sharedBody ? *sharedBody : body; }
};

// Answers one request; callable once, from any thread.
using Respond = std::function<void(HttpResponse)>;
using HttpHandler = std::function<void(HttpRequest, Respond)>;
// The answer for a request refused by the layer itself (413, 415, 431, 400, 503).
using Refusal = std::function<HttpResponse(int status)>;

struct HttpLimits {
    std::size_t headerBytes = 16 * 1024;
    std::size_t bodyBytes = 64 * 1024;
    std::chrono::milliseconds requestDeadline { 10000 }; // head and body, from the first byte
    std::chrono::milliseconds idleTimeout { 30000 }; // a kept-alive connection between requests
    std::chrono::milliseconds writeTimeout { 10000 };
    std::size_t maxConnections = 0; // 0: what the open-file limit and the memory budget allow
    // What all connections together may hold at worst, each a whole request as it is read;
    // beyond it new connections are refused at once.
    std::size_t memoryBudget = std::size_t(1) << 30;

    // The most one connection's read buffer holds: a whole head (parsed only once complete) and
    // a line of chunk framing; a body passes through it into the request piece by piece.
    std::size_t readBufferBytes() const { return headerBytes + 8 * 1024; }
    // What one connection may cost at worst: its read buffer, the head and body it is parsing
    // and the answer's head.
    std::size_t connectionBytes() const
    {
        return readBufferBytes() + headerBytes + bodyBytes + 4 * 1024;
    }
};

struct HttpServerOptions {
    std::string host = "127.0.0.1";
    int port = 0;
    std::string tlsCert; // both set: HTTPS
    std::string tlsKey;
    int ioThreads = 2;
    HttpLimits limits;
};

class HttpServer {
public:
    // Loads the certificate when one is given; throws std::runtime_error when it cannot.
    HttpServer(HttpServerOptions options, HttpHandler handler, Refusal refusal);
    ~HttpServer();

    // Binds and listens; returns the port, throws std::runtime_error on failure.
    int bind();
    // The address actually bound, "127.0.0.1:PORT" or "[::1]:PORT".
    std::string boundAddress() const;
    // Serves on the calling thread plus ioThreads - 1 more until stop().
    void run();
    // Safe from any thread, also before run().
    void stop();
    // Runs `task` on an I/O thread after `delay` (never if the server stops first); no thread
    // waits meanwhile.
    void after(std::chrono::milliseconds delay, std::function<void()> task);

    std::size_t openConnections() const;
    std::size_t maxConnections() const;

    struct Impl; // opaque; public so the sessions in the .cpp can name it

private:
    std::unique_ptr<Impl> m_impl;
};

// Splits "/path?a=1&b=x+y" into the decoded path and query parameters of `request`.
void splitTarget(std::string_view target, HttpRequest& request);

// Raises the soft open-file limit to the hard one; returns the new soft limit.
std::size_t raiseOpenFileLimit();

} // namespace xw
