// libFuzzer target over the HTTP layer: arbitrary bytes as what a client sends on one
// connection (framing, chunks, trailers, folded or repeated headers, pipelined requests). The
// first byte chooses whether the input's last byte is then sent again and again, up to 16 MiB,
// as a client that never ends a line would: run with -malloc_limit_mb, a buffer that grows with
// what is sent is a finding. Nothing may crash, hang or leak.
#include <server/httpserver.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <thread>

namespace {

struct Running {
    Running()
    {
        xw::HttpServerOptions options;
        options.port = 0;
        options.ioThreads = 1;
        options.limits.requestDeadline = std::chrono::milliseconds(2000);
        options.limits.maxConnections = 64;
        server = std::make_unique<xw::HttpServer>(
            options,
            [](xw::HttpRequest request, xw::Respond respond) {
                xw::HttpResponse response;
                response.body = std::to_string(request.body.size());
                respond(std::move(response));
            },
            [](int status) {
                xw::HttpResponse response;
                response.status = status;
                return response;
            });
        port = server->bind();
        thread = std::thread([this] { server->run(); });
    }
    ~Running()
    {
        server->stop();
        thread.join();
    }
    std::unique_ptr<xw::HttpServer> server;
    int port = 0;
    std::thread thread;
};

bool sendAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const auto n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// True once the server has written something or closed: no use sending more.
bool answered(int fd)
{
    pollfd p { fd, POLLIN, 0 };
    return ::poll(&p, 1, 0) > 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Running running;
    if (size == 0)
        return 0;
    const bool endless = data[0] & 1;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(running.port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        std::abort();
    bool open = sendAll(fd, bytes);
    if (endless && !bytes.empty()) {
        const std::string piece(16384, bytes.back());
        for (std::size_t sent = 0; open && sent < (16u << 20) && !answered(fd);
             sent += piece.size())
            open = sendAll(fd, piece);
    }
    ::shutdown(fd, SHUT_WR);
    // The server answers, refuses or closes within its deadlines; reading to the end keeps one
    // input's connection from overlapping the next.
    char sink[16384];
    for (;;) {
        pollfd p { fd, POLLIN, 0 };
        if (::poll(&p, 1, 5000) <= 0 || ::recv(fd, sink, sizeof sink, 0) <= 0)
            break;
    }
    ::close(fd);
    return 0;
}
