// Abuse a member could try with valid requests: guessing codes, flooding messages, filling the
// room table, claiming a reward never earned; and addresses that only look like loopback.
#include "testserver.h"

#include <server/address.h>
#include <server/commands.h>

#include <gtest/gtest.h>

using nlohmann::json;
using xwtest::TestServer;

namespace {

// Ten wrong codes are each answered with 404; the eleventh attempt gets 429 before its code is
// considered, so even a valid one is turned down. Bob's 404 in the same minute shows that the
// count is kept per member.
TEST(Abuse, FailedRedeemsAreThrottledPerMember)
{
    TestServer server;
    ASSERT_EQ(xw::addCodeCommand({ "--db", server.dbPath(), "REAL-CODE-1", "--coin", "5" }), 0);
    const auto alice = server.member("alice");
    const auto bob = server.member("bob");
    auto http = server.http();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(
            http.post("/api/redeem", { { "code", "GUESS-" + std::to_string(i) } }, alice).status,
            404);
    // Now even the right code is refused for a minute; other members are not affected.
    const auto blocked = http.post("/api/redeem", { { "code", "REAL-CODE-1" } }, alice);
    EXPECT_EQ(blocked.status, 429);
    EXPECT_EQ(blocked.msg(), "兑换失败次数太多，请 1 分钟后再试");
    EXPECT_EQ(http.post("/api/redeem", { { "code", "GUESS-X" } }, bob).status, 404);
    // advance() moves the server's clock by seconds, so the test does not sleep. The redeem that
    // follows also shows that the blocked attempt did not use up the code and that letter case
    // does not matter.
    server.advance(61);
    EXPECT_TRUE(http.post("/api/redeem", { { "code", "real-code-1" } }, alice).ok());
}

TEST(Abuse, ShortCodesAreRefusedByAddCode)
{
    TestServer server;
    // The hyphen counts: "SEVEN-7" has seven characters and is refused with exit code 2,
    // "EIGHT-88" has eight and is accepted.
    EXPECT_EQ(xw::addCodeCommand({ "--db", server.dbPath(), "SEVEN-7", "--coin", "5" }), 2);
    EXPECT_EQ(xw::addCodeCommand({ "--db", server.dbPath(), "EIGHT-88", "--coin", "5" }), 0);
}

// One kind of message with its limit. The body is written from alice's side; the test turns it
// round for bob.
struct FloodCase {
    std::string name;
    std::string path;
    json body;
    int allowed; // per minute
    std::string msg;
};

// GoogleTest finds this by argument lookup and prints the case name in failures instead of the raw
// bytes of the struct.
void PrintTo(const FloodCase& c, std::ostream* os) { *os << c.name; }

class Flood : public ::testing::TestWithParam<FloodCase> { };

TEST_P(Flood, IsLimitedPerMemberAndMinute)
{
    const auto& c = GetParam();
    // Each case starts its own server, so the counters begin at zero and the cases do not eat into
    // each other's allowance.
    TestServer server;
    const auto alice = server.member("alice");
    const auto bob = server.member("bob");
    auto http = server.http();
    for (int i = 0; i < c.allowed; ++i)
        ASSERT_TRUE(http.post(c.path, c.body, alice).ok()) << i;
    const auto refused = http.post(c.path, c.body, alice);
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.msg(), c.msg);
    // Bob cannot use the body as it stands, since "to" names bob himself; it is pointed at alice.
    // A board post has no "to" and goes out unchanged.
    json back = c.body;
    if (back.contains("to"))
        back["to"] = "alice";
    EXPECT_TRUE(http.post(c.path, back, bob).ok());
    // Exactly 60 seconds are enough for alice to post again.
    server.advance(60);
    EXPECT_TRUE(http.post(c.path, c.body, alice).ok());
}

const FloodCase kFloodCases[] = {
    { "directMessages", "/api/messages", { { "to", "bob" }, { "text", "喵" } }, 20,
        "私信发得太快了，请稍后再试" },
    { "boardPosts", "/api/board", { { "text", "留言" } }, 5, "留言太频繁了，请稍后再试" },
};

// The names become part of the test names, so they have to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Texts, Flood, ::testing::ValuesIn(kFloodCases),
    [](const auto& info) { return info.param.name; });

TEST(Abuse, WaitingRoomsExpireAndFinishedOnesArePruned)
{
    TestServer server;
    const auto alice = server.member("alice");
    auto http = server.http();
    std::vector<std::string> ids;
    for (int i = 0; i < 3; ++i)
        ids.push_back(http.post("/api/rooms", nullptr, alice).body["room"]["id"]);
    // Three waiting rooms are the limit for one member; the fourth is refused with 409.
    EXPECT_EQ(http.post("/api/rooms", nullptr, alice).status, 409);
    // After 31 minutes the three rooms no longer count, so a new one can be opened, and asking for
    // an old one finds nothing.
    server.advance(31 * 60);
    const auto fresh = http.post("/api/rooms", nullptr, alice);
    ASSERT_TRUE(fresh.ok()) << fresh.msg();
    EXPECT_EQ(http.get("/api/rooms/state?id=" + ids[0], alice).msg(), "房间不存在");

    // A finished game stays an hour after its players last asked for it.
    const std::string id = fresh.body["room"]["id"];
    // The row is set to finished directly, which spares playing a whole game; seen_at uses the
    // server's clock, not the real one.
    server.exec("UPDATE rooms SET state = 'done', seen_at = " + std::to_string(server.now())
        + " WHERE id = '" + id + "'");
    server.advance(59 * 60);
    ASSERT_TRUE(http.post("/api/rooms", nullptr, alice).ok());
    EXPECT_TRUE(http.get("/api/rooms/state?id=" + id, alice).ok()) << "both players still see it";
    // 61 minutes after the last look at the game, just past the hour, it has to be gone.
    server.advance(61 * 60);
    ASSERT_TRUE(http.post("/api/rooms", nullptr, alice).ok());
    EXPECT_EQ(http.get("/api/rooms/state?id=" + id, alice).msg(), "房间不存在");
}

struct AddressCase {
    std::string host;
    bool loopback;
};

class Address : public ::testing::TestWithParam<AddressCase> { };

TEST_P(Address, IsLoopbackOnlyWhenItParsesAsOne)
{
    EXPECT_EQ(xw::isLoopbackHost(GetParam().host), GetParam().loopback) << GetParam().host;
}

// A name that merely begins with 127 must not pass, so comparing prefixes is not enough. The
// wildcard addresses accept connections on every interface and are no loopback either, nor is an
// empty host.
INSTANTIATE_TEST_SUITE_P(Hosts, Address,
    ::testing::Values(AddressCase { "127.0.0.1", true }, AddressCase { "127.1.2.3", true },
        AddressCase { "localhost", true }, AddressCase { "::1", true },
        AddressCase { "::ffff:127.0.0.1", true }, AddressCase { "127.evil.example", false },
        AddressCase { "127.0.0.1.nip.io", false }, AddressCase { "0.0.0.0", false },
        AddressCase { "::", false }, AddressCase { "10.0.0.1", false }, AddressCase { "", false }));

} // namespace
