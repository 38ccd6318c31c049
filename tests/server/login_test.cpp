// Signing in against people who guess: failures count per account and client address, so no
// stranger can lock a member out; an account guessed at from many addresses is only slowed;
// one client cannot take every password check; a balancer's forwarded address is believed only
// from the balancer. And signing out ends the token's session for good.
#include "rawclient.h"
#include "testserver.h"

#include <server/crypto.h>
#include <server/sqlite.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

using nlohmann::json;
using xwtest::RawConnection;
using xwtest::TestServer;

namespace {

using namespace std::chrono_literals;

const std::string kProxy = "127.0.0.9";

TestServer* newServer(std::chrono::milliseconds spacing = 1000ms)
{
    auto* server = new TestServer([spacing](xw::ServerOptions& o) {
        o.trustedProxies = { kProxy };
        o.service.loginSpacing = spacing;
    });
    server->addMember("owner"); // password "pw-owner"
    return server;
}

std::string loginBody(bool right)
{
    return json { { "acc", "owner" }, { "pwd", right ? "pw-owner" : "guess" } }.dump();
}

// One sign-in from `from`, with X-Forwarded-For when `forwarded` is given; the status.
int signIn(
    TestServer& server, const std::string& from, bool right, const std::string& forwarded = {})
{
    RawConnection c(server.port(), from);
    std::vector<std::string> extra;
    if (!forwarded.empty())
        extra.push_back("X-Forwarded-For: " + forwarded);
    c.send(RawConnection::request("POST", "/api/login", {}, loginBody(right), extra));
    const auto answer = c.read(60s);
    return answer ? answer->status : 0;
}

struct Try {
    std::string from;
    std::string forwarded;
    bool right;
    int status;
};

struct LockoutCase {
    std::string name;
    std::vector<Try> tries;
};

void PrintTo(const LockoutCase& c, std::ostream* os) { *os << c.name; }

std::vector<Try> fiveWrong(const std::string& from, const std::string& forwarded = {})
{
    std::vector<Try> tries;
    for (int i = 1; i <= 5; ++i)
        tries.push_back({ from, forwarded, false, i < 5 ? 401 : 429 });
    return tries;
}

std::vector<Try> operator+(std::vector<Try> a, const std::vector<Try>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class Lockout : public ::testing::TestWithParam<LockoutCase> { };

TEST_P(Lockout, HoldsForTheAddressThatGuessed)
{
    std::unique_ptr<TestServer> server(newServer());
    int step = 0;
    for (const auto& t : GetParam().tries) {
        EXPECT_EQ(signIn(*server, t.from, t.right, t.forwarded), t.status)
            << "try " << step << " from " << t.from << " forwarded " << t.forwarded;
        ++step;
    }
}

std::vector<Try> spoofedEachTime(const std::string& from)
{
    std::vector<Try> tries;
    for (int i = 1; i <= 5; ++i)
        tries.push_back({ from, "10.0.0." + std::to_string(i), false, i < 5 ? 401 : 429 });
    return tries;
}

const LockoutCase kLockoutCases[] = {
    { "ownerElsewhereStillSignsIn",
        fiveWrong("127.0.0.2")
            + std::vector<Try> { { "127.0.0.2", "", true, 429 }, { "127.0.0.3", "", true, 200 } } },
    { "aSuccessClearsOnlyItsOwnAddress",
        std::vector<Try> { { "127.0.0.2", "", false, 401 }, { "127.0.0.2", "", false, 401 },
            { "127.0.0.2", "", false, 401 }, { "127.0.0.2", "", false, 401 },
            { "127.0.0.3", "", true, 200 }, { "127.0.0.2", "", false, 429 } } },
    { "forwardedByTheTrustedProxy",
        fiveWrong(kProxy, "10.0.0.1")
            + std::vector<Try> { { kProxy, "10.0.0.1", true, 429 },
                { kProxy, "10.0.0.2", true, 200 }, { "127.0.0.3", "", true, 200 } } },
    { "forwardedByAnyoneElseIsIgnored",
        spoofedEachTime("127.0.0.5")
            + std::vector<Try> { { "127.0.0.5", "10.0.0.99", true, 429 } } },
    { "onlyTheProxysOwnEntryCounts",
        fiveWrong(kProxy, "10.0.0.7, 10.0.0.1")
            + std::vector<Try> { { kProxy, "10.0.0.8, 10.0.0.1", true, 429 },
                { kProxy, "10.0.0.1, 10.0.0.2", true, 200 } } },
};

INSTANTIATE_TEST_SUITE_P(Login, Lockout, ::testing::ValuesIn(kLockoutCases),
    [](const auto& info) { return info.param.name; });

// A lockout ends on its own: fifteen minutes later the address may try again.
TEST(Login, LockoutEndsAfterFifteenMinutes)
{
    std::unique_ptr<TestServer> server(newServer());
    for (const auto& t : fiveWrong("127.0.0.2"))
        ASSERT_EQ(signIn(*server, t.from, false), t.status);
    server->advance(14 * 60);
    EXPECT_EQ(signIn(*server, "127.0.0.2", true), 429);
    server->advance(60);
    EXPECT_EQ(signIn(*server, "127.0.0.2", true), 200);
}

// Ten failures from two addresses: both are locked out, and the owner, from a third, gets in
// after the account's checks have been spaced apart.
TEST(Login, ManyAddressesOnlySlowTheAccount)
{
    constexpr auto kSpacing = 400ms;
    std::unique_ptr<TestServer> server(newServer(kSpacing));
    for (const auto* from : { "127.0.0.2", "127.0.0.3" }) {
        for (const auto& t : fiveWrong(from))
            ASSERT_EQ(signIn(*server, t.from, false), t.status);
    }
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(signIn(*server, "127.0.0.4", true), 200);
    EXPECT_GE(std::chrono::steady_clock::now() - start, kSpacing);
    EXPECT_EQ(signIn(*server, "127.0.0.2", true), 429);
}

// Forty sign-ins at once from one address take a few checks; the others are refused at once and
// a member at another address is served.
TEST(Login, OneAddressCannotTakeEveryCheck)
{
    // The checks must take their real time for a crowd to wait on them.
    struct StandardCost {
        StandardCost() { xw::crypto::setHashCost(xw::crypto::kStandardHashCost); }
        ~StandardCost() { xw::crypto::setHashCost(xw::crypto::kLeastHashCost); }
    } standardCost;
    std::unique_ptr<TestServer> server(newServer());
    std::vector<std::unique_ptr<RawConnection>> crowd;
    for (int i = 0; i < 40; ++i) {
        crowd.push_back(std::make_unique<RawConnection>(server->port(), "127.0.0.2"));
        ASSERT_TRUE(
            crowd.back()->send(RawConnection::request("POST", "/api/login", {}, loginBody(true))));
    }
    EXPECT_EQ(signIn(*server, "127.0.0.3", true), 200);
    int served = 0;
    for (auto& c : crowd) {
        const auto answer = c->read(60s);
        ASSERT_TRUE(answer);
        if (answer->status == 200) {
            ++served;
        } else {
            EXPECT_EQ(answer->status, 429);
            EXPECT_EQ(json::parse(answer->body)["msg"], "同一地址的登录请求太多，请稍后再试");
        }
    }
    EXPECT_GE(served, 1);
    EXPECT_LE(served, 20);
}

TEST(Logout, EndsThatTokenOnly)
{
    TestServer server;
    server.addMember("mimi");
    const auto phone = server.login("mimi");
    const auto laptop = server.login("mimi");
    auto http = server.http();
    const auto out = http.post("/api/logout", json::object(), phone);
    EXPECT_EQ(out.status, 200);
    EXPECT_TRUE(out.ok());
    EXPECT_EQ(http.get("/api/me", phone).status, 401);
    EXPECT_EQ(http.post("/api/chat", { { "text", "还在吗" } }, phone).status, 401);
    EXPECT_EQ(http.get("/api/me", laptop).status, 200);
    // Nothing to end: refused like any member's call without a session.
    EXPECT_EQ(http.post("/api/logout", json::object(), phone).status, 401);
    EXPECT_EQ(http.post("/api/logout", json::object()).status, 401);
}

// With the one writer stuck behind a lock held elsewhere, writes without a live token are still
// answered at once: they are refused before they queue for it.
TEST(Writer, IsKeptForMembers)
{
    if (xwtest::testingPostgres())
        GTEST_SKIP() << "PostgreSQL runs writes side by side";
    TestServer server;
    const auto token = server.member("mimi");
    xw::SqliteConnection holder(server.dbPath());
    holder.exec("BEGIN IMMEDIATE");
    RawConnection member(server.port());
    ASSERT_TRUE(
        member.send(RawConnection::request("POST", "/api/chat", token, R"({"text":"喵"})")));
    const std::string big = R"({"text":")" + std::string(60000, 'x') + R"("})";
    for (const auto* bad : { "", "not-a-token", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA" }) {
        for (int i = 0; i < 5; ++i) {
            RawConnection stranger(server.port());
            ASSERT_TRUE(stranger.send(RawConnection::request("POST", "/api/chat", bad, big)));
            const auto answer = stranger.read(5s);
            ASSERT_TRUE(answer) << "token '" << bad << "' waited for the writer";
            EXPECT_EQ(answer->status, 401);
        }
    }
    holder.exec("ROLLBACK");
    const auto written = member.read(30s);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->status, 200);
}

} // namespace
