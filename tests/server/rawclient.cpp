/*
 * Speaks HTTP/1.1 over one blocking TCP socket to the loopback address and parses the answers by
 * hand. Arriving bytes pass through fill() into m_in, and read() cuts one whole answer at a time
 * off its front, so answers that came together are handed out in order. closedWithin() and quiet()
 * look at the socket itself and ignore what m_in already holds.
 */
#include "rawclient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace xwtest {

RawConnection::RawConnection(int port, const std::string& from)
{
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd >= 0 && !from.empty()) {
        sockaddr_in local {};
        local.sin_family = AF_INET;
        // The port stays 0, so the system picks a free one; the bind has to come before connect()
        // to set the source address.
        if (inet_pton(AF_INET, from.c_str(), &local.sin_addr) != 1
            || ::bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
            throw std::runtime_error("cannot connect from " + from);
    }
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The negative m_fd test also reports a failed socket() call, which the block above skips
    // over.
    if (m_fd < 0 || ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("cannot connect to 127.0.0.1:" + std::to_string(port));
    int yes = 1;
    // Small writes leave at once instead of being held back to be merged with later ones.
    setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
}

RawConnection::~RawConnection()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool RawConnection::send(std::string_view bytes)
{
    while (!bytes.empty()) {
        // Without MSG_NOSIGNAL, writing to a closed connection would raise SIGPIPE and end the
        // test process. The call may take only part of the bytes, hence the loop.
        const auto n = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void RawConnection::shutdownWrite() { ::shutdown(m_fd, SHUT_WR); }

// Reads what is there (waiting until `deadline`); false on timeout, close or error.
bool RawConnection::fill(std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd p { m_fd, POLLIN, 0 };
    // A negative timeout would make poll() wait forever, so a passed deadline becomes 0 and still
    // picks up bytes that are already there.
    if (::poll(&p, 1, static_cast<int>(std::max<long long>(0, left.count()))) <= 0)
        return false;
    char chunk[16384];
    const auto n = ::recv(m_fd, chunk, sizeof chunk, 0);
    if (n <= 0)
        return false;
    m_in.append(chunk, static_cast<std::size_t>(n));
    return true;
}

std::optional<RawAnswer> RawConnection::read(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::size_t headEnd;
    // On a timeout the partial answer stays in m_in, so a later read() can go on from it.
    while ((headEnd = m_in.find("\r\n\r\n")) == std::string::npos) {
        if (!fill(deadline))
            return std::nullopt;
    }
    RawAnswer answer;
    std::string head = m_in.substr(0, headEnd + 2);
    // "HTTP/1.1 200" is 12 characters, with the status in the three from index 9.
    if (head.size() < 12 || head.compare(0, 5, "HTTP/") != 0)
        return std::nullopt;
    answer.status = std::stoi(head.substr(9, 3));
    for (auto& ch : head)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    std::size_t length = 0;
    // The name with its leading line break is 17 characters. Without this header the body counts
    // as empty.
    if (const auto at = head.find("\r\ncontent-length:"); at != std::string::npos)
        length = std::stoul(head.substr(at + 17));
    answer.close = head.find("\r\nconnection: close") != std::string::npos;
    while (m_in.size() < headEnd + 4 + length) {
        if (!fill(deadline))
            return std::nullopt;
    }
    answer.body = m_in.substr(headEnd + 4, length);
    // Bytes past this answer belong to the next one and stay.
    m_in.erase(0, headEnd + 4 + length);
    return answer;
}

bool RawConnection::closedWithin(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        pollfd p { m_fd, POLLIN, 0 };
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            return false;
        char chunk[16384];
        // What is received here is dropped, not added to m_in; a reset counts as closed too.
        if (::recv(m_fd, chunk, sizeof chunk, 0) <= 0)
            return true;
    }
}

bool RawConnection::quiet()
{
    pollfd p { m_fd, POLLIN, 0 };
    // A closed connection also polls as readable, so it is not quiet.
    return ::poll(&p, 1, 0) == 0;
}

std::string RawConnection::request(std::string_view method, std::string_view path,
    std::string_view token, std::string_view body, const std::vector<std::string>& extra)
{
    std::string out = std::string(method) + " " + std::string(path) + " HTTP/1.1\r\n"
        + "Host: 127.0.0.1\r\nConnection: keep-alive\r\nUser-Agent: KittlaneNative-iOS\r\n";
    for (const auto& line : extra)
        out += line + "\r\n";
    if (!token.empty())
        out += "Authorization: Bearer " + std::string(token) + "\r\n";
    // A POST without a body still states a Content-Length of 0.
    if (!body.empty() || method == "POST")
        out += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size())
            + "\r\n";
    return out + "\r\n" + std::string(body);
}

} // namespace xwtest
