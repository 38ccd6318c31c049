/*
 * Simulates many HTTP clients from one thread and measures how long their requests take.
 * runPollers builds a Runner for a single run, whose loop fires due timers, fails overdue requests
 * and then waits on epoll for answers. A due request is sent at once if the member's connection is
 * idle and queued otherwise; a complete answer releases the next queued one. A connection thus has
 * at most one request in flight, which lets an answer be matched to its kind and send time without
 * any identifier.
 */
#include "pollers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <queue>
#include <random>
#include <stdexcept>

namespace xwbench {

namespace {

    using Steady = std::chrono::steady_clock;
    using std::chrono::milliseconds;

    enum class Kind { Room, Chat, Post };

    milliseconds period(Kind kind)
    {
        return kind == Kind::Room ? milliseconds(1500)
            : kind == Kind::Chat  ? milliseconds(4000)
                                  : milliseconds(8000);
    }

    struct Timer {
        Steady::time_point at;
        int member;
        Kind kind;
        // Used by std::greater, which puts the earliest timer on top of the priority queue.
        bool operator>(const Timer& o) const { return at > o.at; }
    };

    // One member's connection, at the same index as its Poller. kind and sentAt describe the
    // request in flight; waiting holds the requests that came due meanwhile, oldest first.
    struct Conn {
        int fd = -1;
        bool busy = false;
        Kind kind = Kind::Room;
        Steady::time_point sentAt;
        std::string in;
        std::deque<Kind> waiting;
    };

    // The body length of a complete head, whatever the case of its header names.
    std::size_t contentLength(const std::string& head)
    {
        std::string lower(head);
        std::transform(lower.begin(), lower.end(), lower.begin(),
            [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // The leading line break ties the match to the start of a header line, so X-Content-Length
        // is not taken. The pattern is 17 characters long, and stoul skips the blank after it.
        // Without the header the body counts as empty.
        const auto at = lower.find("\r\ncontent-length:");
        return at == std::string::npos ? 0 : std::stoul(lower.substr(at + 17));
    }

    // Sorts the caller's vector in place. With 4 values, q = 0.5 picks index 2, the third
    // smallest, and q = 1.0 gives index 4, capped to 3, the maximum.
    double quantile(std::vector<double>& v, double q)
    {
        if (v.empty())
            return 0;
        std::sort(v.begin(), v.end());
        return v[std::min(
            v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
    }

    // Good for one run, which closes its descriptors at the end. The member list is held by
    // reference and must outlive the Runner.
    class Runner {
    public:
        Runner(int port, const std::vector<Poller>& members)
            : m_port(port)
            , m_members(members)
            , m_conns(members.size())
            , m_rng(1234)
        {
        }

        PollResult run(std::chrono::seconds duration)
        {
            m_epoll = epoll_create1(EPOLL_CLOEXEC);
            for (std::size_t i = 0; i < m_conns.size(); ++i)
                open(static_cast<int>(i));
            const auto start = Steady::now();
            // Random phases, as members arrive at different moments.
            for (std::size_t i = 0; i < m_conns.size(); ++i) {
                const int m = static_cast<int>(i);
                m_timers.push({ start + milliseconds(m_rng() % 1500), m, Kind::Room });
                m_timers.push({ start + milliseconds(m_rng() % 4000), m, Kind::Chat });
                if (m_members[i].poster)
                    m_timers.push({ start + milliseconds(m_rng() % 8000), m, Kind::Post });
            }
            const auto end = start + duration;
            std::vector<epoll_event> events(1024);
            while (Steady::now() < end) {
                fireTimers();
                expireStuck();
                // Sleeps until the next timer, but at most 50 ms, so that the end and stuck
                // requests are noticed. Rounding up turns 0.3 ms left into 1 ms instead of a spin
                // of zero waits; the lower bound keeps an overdue timer from passing a negative
                // timeout, which could block without limit.
                const auto wait = m_timers.empty()
                    ? milliseconds(50)
                    : std::clamp(std::chrono::ceil<milliseconds>(m_timers.top().at - Steady::now()),
                        milliseconds(0), milliseconds(50));
                const int n = epoll_wait(m_epoll, events.data(), static_cast<int>(events.size()),
                    static_cast<int>(wait.count()));
                for (int k = 0; k < n; ++k)
                    readable(static_cast<int>(events[k].data.u32));
            }
            m_result.seconds = std::chrono::duration<double>(Steady::now() - start).count();
            for (auto& c : m_conns)
                ::close(c.fd);
            ::close(m_epoll);
            m_result.polls = static_cast<long>(m_polls.size());
            m_result.writes = static_cast<long>(m_writes.size());
            m_result.p50 = quantile(m_polls, 0.5);
            m_result.p99 = quantile(m_polls, 0.99);
            m_result.max = quantile(m_polls, 1.0);
            m_result.writeP50 = quantile(m_writes, 0.5);
            m_result.writeP99 = quantile(m_writes, 0.99);
            return m_result;
        }

    private:
        void open(int i)
        {
            auto& c = m_conns[i];
            c.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in a {};
            a.sin_family = AF_INET;
            a.sin_port = htons(static_cast<std::uint16_t>(m_port));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (c.fd < 0 || ::connect(c.fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
                throw std::runtime_error("pollers: cannot connect (open-file limit?)");
            int yes = 1;
            // Sends small requests at once; Nagle's algorithm could hold them back and distort the
            // latency.
            setsockopt(c.fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
            c.in.clear();
            c.busy = false;
            epoll_event e {};
            e.events = EPOLLIN;
            // The event carries the member's index, not the descriptor, so it still fits after
            // reopen has replaced the socket.
            e.data.u32 = static_cast<std::uint32_t>(i);
            epoll_ctl(m_epoll, EPOLL_CTL_ADD, c.fd, &e);
        }

        void reopen(int i)
        {
            epoll_ctl(m_epoll, EPOLL_CTL_DEL, m_conns[i].fd, nullptr);
            ::close(m_conns[i].fd);
            open(i);
        }

        void fireTimers()
        {
            const auto now = Steady::now();
            while (!m_timers.empty() && m_timers.top().at <= now) {
                auto t = m_timers.top();
                m_timers.pop();
                auto& c = m_conns[t.member];
                if (c.busy)
                    c.waiting.push_back(t.kind);
                else
                    send(t.member, t.kind);
                // Counted from the planned time, not from now, so delays do not lower the request
                // rate: a room poll due at 3000 ms but fired at 3020 is next due at 4500.
                t.at += period(t.kind);
                m_timers.push(t);
            }
        }

        void send(int i, Kind kind)
        {
            auto& c = m_conns[i];
            const auto& m = m_members[i];
            std::string head, body;
            if (kind == Kind::Room)
                head = "GET /api/rooms/state?id=" + m.room;
            else if (kind == Kind::Chat)
                head = "GET /api/chat?limit=80";
            else {
                head = "POST /api/chat";
                body = R"({"text":"load )" + std::to_string(m_rng() % 1000) + "\"}";
            }
            std::string out = head
                + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: keep-alive\r\n"
                  "User-Agent: KittlaneNative-iOS\r\nAuthorization: Bearer "
                + m.token + "\r\n";
            if (kind == Kind::Post)
                out += "Content-Type: application/json\r\nContent-Length: "
                    + std::to_string(body.size()) + "\r\n";
            out += "\r\n" + body;
            c.kind = kind;
            c.busy = true;
            c.sentAt = Steady::now();
            // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
            // that would end the process. A short write is a failure too, as nothing sends the
            // rest later.
            if (::send(c.fd, out.data(), out.size(), MSG_NOSIGNAL)
                != static_cast<ssize_t>(out.size()))
                fail(i, "send failed");
        }

        void fail(int i, const std::string& why)
        {
            ++m_result.errors;
            if (m_result.firstError.empty())
                m_result.firstError = why;
            reopen(i); // as a client would: a new connection for the next request
        }

        void expireStuck()
        {
            const auto now = Steady::now();
            // Walks all connections at most twice a second, so a stuck request is failed roughly 5
            // to 5.5 s after it was sent.
            if (now - m_lastSweep < milliseconds(500))
                return;
            m_lastSweep = now;
            for (std::size_t i = 0; i < m_conns.size(); ++i) {
                if (m_conns[i].busy && now - m_conns[i].sentAt > std::chrono::seconds(5))
                    fail(static_cast<int>(i), "no answer within 5 s");
            }
        }

        void readable(int i)
        {
            auto& c = m_conns[i];
            char chunk[65536];
            // epoll has reported the socket, so this blocking call finds something to return.
            // Reporting is level-triggered: data beyond the chunk brings another event.
            const auto n = ::recv(c.fd, chunk, sizeof chunk, 0);
            // The server closing an idle connection is no error; only a request in flight is lost
            // with it.
            if (n <= 0)
                return c.busy ? fail(i, "connection closed") : reopen(i);
            c.in.append(chunk, static_cast<std::size_t>(n));
            const auto headEnd = c.in.find("\r\n\r\n");
            if (headEnd == std::string::npos)
                return;
            // An answer may arrive in pieces: with headEnd = 100 and a body of 50 bytes it is
            // complete at 154.
            const auto length = contentLength(c.in.substr(0, headEnd + 2));
            if (c.in.size() < headEnd + 4 + length)
                return;
            const double ms
                = std::chrono::duration<double, std::milli>(Steady::now() - c.sentAt).count();
            const bool ok = c.in.compare(0, 12, "HTTP/1.1 200") == 0;
            // Saved before the erase below removes the text.
            if (!ok && m_result.firstError.empty())
                m_result.firstError = c.in.substr(0, std::min<std::size_t>(c.in.size(), 300));
            c.in.erase(0, headEnd + 4 + length);
            c.busy = false;
            if (!ok)
                ++m_result.errors;
            else
                (c.kind == Kind::Post ? m_writes : m_polls).push_back(ms);
            if (!c.waiting.empty()) {
                const auto next = c.waiting.front();
                c.waiting.pop_front();
                send(i, next);
            }
        }

        int m_port;
        const std::vector<Poller>& m_members;
        std::vector<Conn> m_conns;
        std::priority_queue<Timer, std::vector<Timer>, std::greater<>> m_timers;
        std::vector<double> m_polls, m_writes;
        PollResult m_result;
        // Seeded with a constant, so the same member list gets the same start phases in every run.
        std::mt19937 m_rng;
        int m_epoll = -1;
        Steady::time_point m_lastSweep;
    };

} // namespace

PollResult runPollers(int port, const std::vector<Poller>& members, std::chrono::seconds duration)
{
    return Runner(port, members).run(duration);
}

} // namespace xwbench
