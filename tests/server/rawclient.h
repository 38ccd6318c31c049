// One kept-alive loopback connection driven byte by byte: what a phone's HTTP stack does, and
// what a hostile client does, without any library smoothing it over.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace xwtest {

struct RawAnswer {
    int status = 0;
    std::string body;
    bool close = false; // the server said "Connection: close"
};

class RawConnection {
public:
    // From `from`, another loopback address such as "127.0.0.2", when given: a client of its own
    // in the server's eyes. Throws when it cannot connect.
    explicit RawConnection(int port, const std::string& from = {});
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    // False once the server has closed or reset the connection.
    bool send(std::string_view bytes);
    // Stops sending (a half-close); answers can still be read.
    void shutdownWrite();
    // The next whole answer, or nothing when none arrives within `limit`.
    std::optional<RawAnswer> read(std::chrono::milliseconds limit = std::chrono::seconds(20));
    // True when the server closes the connection within `limit` (pending answers are skipped).
    bool closedWithin(std::chrono::milliseconds limit);
    // True while the server has neither answered nor closed (checked without waiting).
    bool quiet();

    // A kept-alive request in the shape Qt sends; `extra` are whole header lines.
    static std::string request(std::string_view method, std::string_view path,
        std::string_view token = {}, std::string_view body = {},
        const std::vector<std::string>& extra = {});

private:
    bool fill(std::chrono::steady_clock::time_point deadline);

    int m_fd = -1;
    std::string m_in;
};

} // namespace xwtest
