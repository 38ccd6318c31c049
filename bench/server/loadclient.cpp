/*
 * Plays many HTTP clients on one thread and measures how long their answers take. An epoll loop
 * fires due timers, which send polls and posts or queue them behind a request still under way; a
 * complete answer is timed, may trigger a join, a move or a new game, and then releases the next
 * queued request. In closed-loop mode there are no timers: each answer sets off the next room
 * poll. Requests sent before the warm-up ends are kept out of the latency figures.
 */
#include "loadclient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <queue>
#include <random>
#include <stdexcept>

namespace xwbench {

namespace {

    using Steady = std::chrono::steady_clock;
    using std::chrono::milliseconds;

    // Room and Chat are the polls; the other kinds are writes, whose latencies are kept apart.
    enum class Kind { Room, Chat, Post, Join, Move, Create };

    struct Timer {
        Steady::time_point at;
        int member;
        Kind kind;
        // For std::greater, which turns the priority queue round so that the earliest timer is on
        // top.
        bool operator>(const Timer& o) const { return at > o.at; }
    };

    struct Conn {
        int fd = -1;
        bool busy = false;
        Kind kind = Kind::Room;
        Steady::time_point sentAt;
        std::string in;
        // Kinds that fell due while a request was under way, sent oldest first. Only the kind is
        // stored: path and body are built on sending, with the room id valid by then.
        std::deque<Kind> waiting;
    };

    // Header names in any case: a balancer in between may write them in lower case.
    std::size_t contentLength(const std::string& head)
    {
        std::string lower(head);
        std::transform(lower.begin(), lower.end(), lower.begin(),
            [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // The leading line break keeps a longer header name with the same ending from matching.
        // The pattern is 17 characters long, and stoul skips the blank after the colon. Without
        // the header the length is 0.
        const auto at = lower.find("\r\ncontent-length:");
        return at == std::string::npos ? 0 : std::stoul(lower.substr(at + 17));
    }

    int connectTo(int port)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
            throw std::runtime_error("load: cannot connect (open-file limit?)");
        int yes = 1;
        // Sends small requests at once instead of holding them back for an acknowledgement.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        return fd;
    }

    // A text search, not a JSON parser: it takes the first match at any depth, expects no blanks
    // after the colon and does not undo escapes. `"state":"open"` gives open, `"turn":1` gives 1,
    // and a missing key gives an empty string.
    std::string field(const std::string& body, const std::string& key)
    {
        const auto at = body.find("\"" + key + "\":");
        if (at == std::string::npos)
            return {};
        auto from = at + key.size() + 3;
        if (from < body.size() && body[from] == '"')
            return body.substr(from + 1, body.find('"', from + 1) - from - 1);
        return body.substr(from, body.find_first_of(",}", from) - from);
    }

    // The empty cells of the answer's "board" array, read in place: the members stand for
    // phones, so their own parsing should take as little of the shared cores as it can.
    std::vector<int> emptyCells(const std::string& body)
    {
        std::vector<int> empty;
        auto at = body.find("\"board\":[");
        if (at == std::string::npos)
            return empty;
        // Steps over the 9 characters of the pattern to the first cell.
        at += 9;
        // At most 15 x 15 cells, row by row, so k = y * 15 + x, which react() takes apart again.
        // An array starting 0,1,0 yields 0 and 2.
        for (int k = 0; k < 225 && at < body.size(); ++k) {
            if (body[at] == '0')
                empty.push_back(k);
            at = body.find_first_of(",]", at);
            if (at == std::string::npos || body[at] == ']')
                break;
            ++at;
        }
        return empty;
    }

    class Runner {
    public:
        // m_conns is sized from m_plan, which is declared, and so initialised, first. The fixed
        // seed gives the same sequence of random numbers in every run.
        explicit Runner(LoadPlan plan)
            : m_plan(std::move(plan))
            , m_conns(m_plan.members.size())
            , m_rng(1234)
        {
        }

        LoadResult run()
        {
            m_epoll = epoll_create1(EPOLL_CLOEXEC);
            for (std::size_t i = 0; i < m_conns.size(); ++i)
                open(static_cast<int>(i));
            // Taken after all connections are open, so connecting does not use up the warm-up.
            const auto start = Steady::now();
            m_measureFrom = start + m_plan.warmup;
            m_end = m_measureFrom + m_plan.duration;
            for (std::size_t i = 0; i < m_conns.size(); ++i)
                schedule(static_cast<int>(i), start);
            std::vector<epoll_event> events(1024);
            bool measuring = false;
            while (Steady::now() < m_end) {
                // Runs once, on the first pass after the warm-up, before that pass fires its
                // timers.
                if (!measuring && Steady::now() >= m_measureFrom) {
                    measuring = true;
                    if (m_plan.onMeasuring)
                        m_plan.onMeasuring();
                }
                fireTimers();
                expireStuck();
                // Rounded up: waiting 0 ms for a timer due in 0.7 ms would spin.
                const auto wait = m_timers.empty()
                    ? milliseconds(50)
                    : std::clamp(std::chrono::ceil<milliseconds>(m_timers.top().at - Steady::now()),
                        milliseconds(0), milliseconds(50));
                // The cap of 50 ms lets the loop notice the end, the start of measuring and stuck
                // requests even when no socket stirs.
                const int n = epoll_wait(m_epoll, events.data(), static_cast<int>(events.size()),
                    static_cast<int>(wait.count()));
                for (int k = 0; k < n; ++k)
                    readable(static_cast<int>(events[k].data.u32));
            }
            // Time really elapsed, which can run slightly past the planned duration.
            m_result.seconds = std::chrono::duration<double>(Steady::now() - m_measureFrom).count();
            for (auto& c : m_conns)
                ::close(c.fd);
            ::close(m_epoll);
            // Sorts in place, then picks by rank: of 200 samples, q = 0.99 reads index 198. The
            // min keeps q = 1.0 on the last one, the maximum.
            const auto at = [](std::vector<double>& v, double q) {
                std::sort(v.begin(), v.end());
                return v.empty()
                    ? 0.0
                    : v[std::min(v.size() - 1, static_cast<std::size_t>(q * v.size()))];
            };
            // Good answers plus errors, both without the warm-up: 900 polls, 100 writes and 7
            // errors, 2 of them in the warm-up, make 1005.
            m_result.requests = static_cast<long>(m_latencies.size() + m_writeLatencies.size())
                + m_result.errors - m_result.warmupErrors;
            m_result.p50 = at(m_latencies, 0.5);
            m_result.p99 = at(m_latencies, 0.99);
            m_result.max = at(m_latencies, 1.0);
            m_result.writes = static_cast<long>(m_writeLatencies.size());
            m_result.writeP50 = at(m_writeLatencies, 0.5);
            m_result.writeP99 = at(m_writeLatencies, 0.99);
            m_result.writeMax = at(m_writeLatencies, 1.0);
            return m_result;
        }

    private:
        void open(int i)
        {
            auto& c = m_conns[i];
            c.fd = connectTo(m_plan.port);
            c.in.clear();
            c.busy = false;
            epoll_event e {};
            // Level-triggered: epoll reports the socket again while bytes remain, so readable()
            // can take one chunk per event.
            e.events = EPOLLIN;
            // The member's index rather than the descriptor, which changes on each reconnect.
            e.data.u32 = static_cast<std::uint32_t>(i);
            epoll_ctl(m_epoll, EPOLL_CTL_ADD, c.fd, &e);
        }

        // Random phases, as members arrive at different moments.
        void schedule(int i, Steady::time_point start)
        {
            // The first request starts the chain; readable() keeps it going.
            if (m_plan.closedLoop)
                return send(i, Kind::Room);
            m_timers.push({ start + milliseconds(m_rng() % 1500), i, Kind::Room });
            m_timers.push({ start + milliseconds(m_rng() % 4000), i, Kind::Chat });
            if (m_plan.members[i].poster && m_plan.posts)
                m_timers.push({ start + milliseconds(m_rng() % 8000), i, Kind::Post });
        }

        // Timers exist only for Room, Chat and Post, so the last branch means Post.
        static milliseconds period(Kind kind)
        {
            return kind == Kind::Room ? milliseconds(1500)
                : kind == Kind::Chat  ? milliseconds(4000)
                                      : milliseconds(8000);
        }

        void fireTimers()
        {
            const auto now = Steady::now();
            while (!m_timers.empty() && m_timers.top().at <= now) {
                auto t = m_timers.top();
                m_timers.pop();
                want(t.member, t.kind);
                // Counted from the due time, not from now, so delays do not add up: a room poll
                // due at 1.5 s but fired at 1.7 s is next due at 3.0 s.
                t.at += period(t.kind);
                m_timers.push(t);
            }
        }

        // A connection carries one request at a time, since readable() matches an answer to the
        // single kind and send time stored in Conn.
        void want(int i, Kind kind)
        {
            auto& c = m_conns[i];
            if (c.busy)
                c.waiting.push_back(kind);
            else
                send(i, kind);
        }

        // The connection must be idle: kind and sentAt are overwritten here.
        void send(int i, Kind kind)
        {
            auto& c = m_conns[i];
            const auto& m = m_plan.members[i];
            const auto& room = m_plan.rooms[m.pair];
            std::string method = "GET", path, body;
            switch (kind) {
            case Kind::Room:
                path = "/api/rooms/state?id=" + room;
                break;
            case Kind::Chat:
                path = "/api/chat?limit=80";
                break;
            case Kind::Post:
                method = "POST", path = "/api/chat";
                body = R"({"text":"load )" + std::to_string(m_rng() % 1000) + "\"}";
                break;
            case Kind::Join:
                method = "POST", path = "/api/rooms/join", body = R"({"id":")" + room + "\"}";
                break;
            case Kind::Move:
                method = "POST", path = "/api/rooms/move", body = m_move;
                break;
            case Kind::Create:
                method = "POST", path = "/api/rooms";
                break;
            }
            std::string out = method + " " + path
                + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: keep-alive\r\n"
                  "User-Agent: KittlaneNative-iOS\r\nAuthorization: Bearer "
                + m.token + "\r\n";
            if (method == "POST")
                out += "Content-Type: application/json\r\nContent-Length: "
                    + std::to_string(body.size()) + "\r\n";
            out += "\r\n" + body;
            c.kind = kind;
            c.busy = true;
            // Starts the latency clock at the write; time spent in `waiting` is not part of it.
            c.sentAt = Steady::now();
            // A partial write counts as a failure too, as the rest is not sent later.
            if (::send(c.fd, out.data(), out.size(), MSG_NOSIGNAL)
                != static_cast<ssize_t>(out.size()))
                fail(i, "send failed");
        }

        // Decided by when the request was sent: one sent just before the boundary and answered
        // after it still belongs to the warm-up.
        bool inWarmup(const Conn& c) const { return c.sentAt < m_measureFrom; }

        // The failed request is not repeated. If the server no longer accepts connections, open()
        // throws and the run ends.
        void fail(int i, const std::string& why)
        {
            ++m_result.errors;
            if (inWarmup(m_conns[i]))
                ++m_result.warmupErrors;
            if (m_result.firstError.empty())
                m_result.firstError = why;
            auto& c = m_conns[i];
            epoll_ctl(m_epoll, EPOLL_CTL_DEL, c.fd, nullptr);
            ::close(c.fd);
            open(i); // as a client would: a new connection for the next request
        }

        void expireStuck()
        {
            const auto now = Steady::now();
            // The sweep visits every connection, so it runs at most twice a second; a request may
            // therefore be somewhat older than 5 s when it is given up.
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
            const auto n = ::recv(c.fd, chunk, sizeof chunk, 0);
            // A close during a request is an error; on an idle connection it only means
            // reconnecting, and nothing is counted.
            if (n <= 0)
                return c.busy ? fail(i, "connection closed") : (void)reopenIdle(i);
            c.in.append(chunk, static_cast<std::size_t>(n));
            // An answer may arrive in pieces. Until head and body are complete the bytes stay in
            // c.in for the next event: a head ending at 120 with length 300 needs 424 bytes.
            const auto headEnd = c.in.find("\r\n\r\n");
            if (headEnd == std::string::npos)
                return;
            const auto length = contentLength(c.in.substr(0, headEnd + 2));
            if (c.in.size() < headEnd + 4 + length)
                return;
            const double ms
                = std::chrono::duration<double, std::milli>(Steady::now() - c.sentAt).count();
            // The status digits follow the 9 characters of "HTTP/1.1 ".
            const bool ok = c.in.compare(9, 3, "200") == 0;
            std::string body = c.in.substr(headEnd + 4, length);
            c.in.erase(0, headEnd + 4 + length);
            // Cleared before anything below sends again, because send() sets it.
            c.busy = false;
            if (!ok) {
                ++m_result.errors;
                if (inWarmup(c))
                    ++m_result.warmupErrors;
                if (m_result.firstError.empty())
                    m_result.firstError = body;
            } else if (inWarmup(c)) {
                m_result.warmupMax = std::max(m_result.warmupMax, ms);
            } else {
                (c.kind == Kind::Room || c.kind == Kind::Chat ? m_latencies : m_writeLatencies)
                    .push_back(ms);
            }
            if (m_plan.closedLoop)
                return Steady::now() < m_end ? send(i, Kind::Room) : void();
            if (ok && m_plan.play)
                react(i, c.kind, body);
            // react() may just have sent a join, move or create, which goes ahead of the queue;
            // its answer brings the loop back here.
            if (!c.busy && !c.waiting.empty()) {
                const auto next = c.waiting.front();
                c.waiting.pop_front();
                send(i, next);
            }
        }

        void reopenIdle(int i)
        {
            epoll_ctl(m_epoll, EPOLL_CTL_DEL, m_conns[i].fd, nullptr);
            ::close(m_conns[i].fd);
            open(i);
        }

        // What the member does after seeing the room: join, move, or start the next game.
        void react(int i, Kind kind, const std::string& body)
        {
            const auto& m = m_plan.members[i];
            const bool counted = !inWarmup(m_conns[i]);
            if (kind == Kind::Move && counted)
                ++m_result.moves;
            if (kind == Kind::Create) {
                m_result.games += counted ? 1 : 0;
                // Stored per pair, so the other member's next request already names the new room.
                m_plan.rooms[m.pair] = field(body, "id");
                return;
            }
            // Only a room poll leads to a join, move or new game, so after a move the member waits
            // for a later poll.
            if (kind != Kind::Room)
                return;
            const auto state = field(body, "state");
            const auto turn = field(body, "turn");
            if (state == "open" && !m.host) {
                // The guest joins, and below only the host creates, so a pair does not do either
                // twice over.
                send(i, Kind::Join);
            } else if (state == "playing" && turn == (m.host ? "1" : "2")) {
                const auto empty = emptyCells(body);
                if (empty.empty())
                    return;
                // Any empty cell will do; the server's answer shows whether the game goes on.
                const int at = empty[m_rng() % empty.size()];
                // Cell 37 becomes x = 7, y = 2.
                m_move = R"({"id":")" + m_plan.rooms[m.pair] + R"(","x":)" + std::to_string(at % 15)
                    + R"(,"y":)" + std::to_string(at / 15) + "}";
                send(i, Kind::Move);
            } else if (state == "done" && m.host) {
                send(i, Kind::Create);
            }
        }

        LoadPlan m_plan;
        std::vector<Conn> m_conns;
        std::priority_queue<Timer, std::vector<Timer>, std::greater<>> m_timers;
        std::vector<double> m_latencies;
        std::vector<double> m_writeLatencies;
        LoadResult m_result;
        std::mt19937 m_rng;
        // Shared by all members, so react() fills it directly before sending; a move is never put
        // in `waiting`, where another member's could replace it.
        std::string m_move;
        int m_epoll = -1;
        Steady::time_point m_measureFrom;
        Steady::time_point m_end;
        Steady::time_point m_lastSweep;
    };

} // namespace

// New room ids are written to the Runner's own copy of the plan, so the caller's plan keeps its
// original rooms.
LoadResult runLoad(LoadPlan plan) { return Runner(std::move(plan)).run(); }

} // namespace xwbench
