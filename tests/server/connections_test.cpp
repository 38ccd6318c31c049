// Connections as real clients hold them: kept alive between polls, many at once, some slow or
// silent. No client may take the server away from the others.
#include "rawclient.h"
#include "testserver.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using nlohmann::json;
using xwtest::RawConnection;
using xwtest::TestServer;

namespace {

using namespace std::chrono_literals;

std::string roomOf(TestServer& server, const std::string& token)
{
    const auto room = server.http().post("/api/rooms", nullptr, token);
    return room.body["room"]["id"].get<std::string>();
}

// The online room's pattern: every member keeps one connection and polls the room, now and
// then the chat, over it. More members than any thread pool would have workers.
TEST(Connections, HundredsOfKeptAliveMembersAllGetAnswers)
{
    TestServer server([](xw::ServerOptions& o) { o.threads = 4; });
    std::vector<std::string> tokens;
    for (const auto* acc : { "alice", "bob", "carol", "dave" })
        tokens.push_back(server.member(acc));
    const auto room = roomOf(server, tokens[0]);

    constexpr int kMembers = 300;
    std::vector<std::unique_ptr<RawConnection>> members;
    for (int i = 0; i < kMembers; ++i)
        members.push_back(std::make_unique<RawConnection>(server.port()));
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < kMembers; ++i) {
            const auto& token = tokens[i % tokens.size()];
            const bool chat = (i + round) % 3 == 0;
            ASSERT_TRUE(members[i]->send(RawConnection::request(
                "GET", chat ? "/api/chat?limit=80" : "/api/rooms/state?id=" + room, token)));
        }
        for (int i = 0; i < kMembers; ++i) {
            const auto answer = members[i]->read();
            ASSERT_TRUE(answer) << "member " << i << " got no answer in round " << round;
            ASSERT_EQ(answer->status, 200) << answer->body;
            EXPECT_FALSE(answer->close);
        }
    }
}

// Clients that send half a request and stall hold no worker: another client is answered
// while all of them are still open.
TEST(Connections, SlowSendersDoNotDelayOthers)
{
    TestServer server;
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 100; ++i) {
        slow.push_back(std::make_unique<RawConnection>(server.port()));
        ASSERT_TRUE(slow.back()->send("POST /api/login HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Pad: "));
    }
    RawConnection other(server.port());
    ASSERT_TRUE(other.send(RawConnection::request("GET", "/api/health")));
    const auto answer = other.read();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    for (auto& s : slow)
        EXPECT_TRUE(s->quiet()) << "a slow sender was cut before its deadline";
}

// A byte now and then does not keep a request open: the whole head has one deadline.
TEST(Connections, TricklingHeadIsCutAtTheDeadline)
{
    TestServer server([](xw::ServerOptions& o) { o.limits.requestDeadline = 1s; });
    RawConnection slow(server.port());
    ASSERT_TRUE(slow.send("GET /api/health HTTP/1.1\r\n"));
    bool closed = false;
    for (int i = 0; i < 200 && !closed; ++i) {
        slow.send("X");
        closed = slow.closedWithin(100ms);
    }
    EXPECT_TRUE(closed);
}

TEST(Connections, IdleKeptAliveConnectionIsClosed)
{
    TestServer server([](xw::ServerOptions& o) { o.limits.idleTimeout = 1s; });
    RawConnection idle(server.port());
    ASSERT_TRUE(idle.send(RawConnection::request("GET", "/api/health")));
    ASSERT_TRUE(idle.read());
    EXPECT_TRUE(idle.closedWithin(20s));
}

struct TableSize {
    std::string name;
    std::function<void(xw::HttpLimits&)> limit; // a table of four connections
};

void PrintTo(const TableSize& c, std::ostream* os) { *os << c.name; }

class FullTable : public ::testing::TestWithParam<TableSize> { };

const TableSize kTableSizes[] = {
    { "byCount", [](xw::HttpLimits& l) { l.maxConnections = 4; } },
    // What four connections may hold at worst, and a little less than a fifth.
    { "byMemoryBudget", [](xw::HttpLimits& l) { l.memoryBudget = 5 * l.connectionBytes() - 1; } },
};

INSTANTIATE_TEST_SUITE_P(Connections, FullTable, ::testing::ValuesIn(kTableSizes),
    [](const auto& info) { return info.param.name; });

// A full table of connections is answered with a refusal and the server goes on.
TEST_P(FullTable, IsRefusedThenRecovers)
{
    TestServer server([](xw::ServerOptions& o) { GetParam().limit(o.limits); });
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(std::make_unique<RawConnection>(server.port()));
        ASSERT_TRUE(held.back()->send(RawConnection::request("GET", "/api/health")));
        ASSERT_TRUE(held.back()->read());
    }
    RawConnection extra(server.port());
    extra.send(RawConnection::request("GET", "/api/health"));
    const auto refused = extra.read();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 503);
    EXPECT_EQ(json::parse(refused->body)["msg"], "服务器繁忙，请稍后再试");
    EXPECT_TRUE(refused->close);

    held.clear();
    // The table frees as the closes are seen; a new client is then served.
    bool served = false;
    for (int attempt = 0; attempt < 100 && !served; ++attempt) {
        RawConnection next(server.port());
        next.send(RawConnection::request("GET", "/api/health"));
        const auto a = next.read();
        served = a && a->status == 200;
    }
    EXPECT_TRUE(served);
}

// HTTP/1.1 says a POST without Content-Length or chunks has a body of length zero, also when
// the client half-closes after it.
TEST(Connections, PostWithoutBodyIsAnEmptyBody)
{
    TestServer server;
    const auto token = server.member("alice");
    for (const bool halfClose : { false, true }) {
        RawConnection c(server.port());
        ASSERT_TRUE(c.send("POST /api/rooms HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer "
            + token + "\r\n\r\n"));
        if (halfClose)
            c.shutdownWrite();
        const auto a = c.read();
        ASSERT_TRUE(a) << "half-close " << halfClose;
        EXPECT_EQ(a->status, 200) << a->body;
        EXPECT_TRUE(json::parse(a->body)["room"].is_object());
    }
}

} // namespace
