// What must hold whichever engine stores the data, and what several instances on one
// PostgreSQL database must agree on: one economy, one list of who is online, one set of limits.
#include "testserver.h"

#include <server/commands.h>
#include <server/database.h>
#include <server/postgres.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using nlohmann::json;
using xwtest::TestServer;

namespace {

struct ParameterCase {
    const char* name;
    const char* sql;
    const char* postgres;
};

const ParameterCase kParameterCases[] = {
    { "plain", "SELECT a FROM t WHERE a = ? AND b = ?", "SELECT a FROM t WHERE a = $1 AND b = $2" },
    { "numbered", "UPDATE t SET a = ?2 WHERE k = ?1 AND a < ?2",
        "UPDATE t SET a = $2 WHERE k = $1 AND a < $2" },
    { "quoted", "SELECT '?' || ? FROM \"a?\" WHERE c = 'it''s ?'",
        "SELECT '?' || $1 FROM \"a?\" WHERE c = 'it''s ?'" },
    { "none", "SELECT 1", "SELECT 1" },
};

class Parameters : public ::testing::TestWithParam<ParameterCase> { };

TEST_P(Parameters, AreWrittenAsPostgresWritesThem)
{
    EXPECT_EQ(xw::postgresParameters(GetParam().sql), GetParam().postgres);
}

INSTANTIATE_TEST_SUITE_P(Sql, Parameters, ::testing::ValuesIn(kParameterCases),
    [](const auto& info) { return std::string(info.param.name); });

struct Redaction {
    const char* name;
    const char* address;
    const char* shown;
};

void PrintTo(const Redaction& c, std::ostream* os) { *os << c.name; }

const Redaction kRedactions[] = {
    { "userPart", "postgresql://xw:s3cret@db.example:5432/xingwan",
        "postgresql://xw:***@db.example:5432/xingwan" },
    { "noPassword", "postgresql://xw@db/xingwan", "postgresql://xw@db/xingwan" },
    { "query", "postgresql://xw@host/xw?password=s3cret", "postgresql://xw@host/xw?password=***" },
    { "queryWithUser", "postgres://host/xw?user=xw&password=s3cret&sslmode=require",
        "postgres://host/xw?user=xw&password=***&sslmode=require" },
    { "escapedName", "postgresql://host/xw?pass%77ord=s3cret",
        "postgresql://host/xw?pass%77ord=***" },
    { "both", "postgresql://xw:s3cret@host/xw?password=s3cret",
        "postgresql://xw:***@host/xw?password=***" },
    { "atInTheQuery", "postgresql://host/xw?password=s3c@ret",
        "postgresql://host/xw?password=***" },
};

class Redacted : public ::testing::TestWithParam<Redaction> { };

TEST_P(Redacted, AddressIsShownWithoutItsPassword)
{
    EXPECT_EQ(xw::redactedUrl(GetParam().address), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Engines, Redacted, ::testing::ValuesIn(kRedactions),
    [](const auto& info) { return std::string(info.param.name); });

// Whichever form carries it, the password never reaches the message of a failed connection.
TEST(Engines, APasswordInTheAddressIsNeverShown)
{
    for (const std::string address : { "postgresql://xw:s3cret@127.0.0.1:1/xingwan",
             "postgresql://xw@127.0.0.1:1/xingwan?password=s3cret",
             "postgresql://127.0.0.1:1/xingwan?user=xw&password=s3cret" }) {
        try {
            // Nothing listens on port 1: the connection is refused at once.
            xw::openDatabase(address, 1);
            ADD_FAILURE() << "opened a database where there is none";
        } catch (const xw::DbError& e) {
            EXPECT_EQ(std::string(e.what()).find("s3cret"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("127.0.0.1"), std::string::npos) << e.what();
        }
    }
}

TEST(Engines, NewIdsGrowAndLongTextsComeBackWhole)
{
    TestServer server;
    auto http = server.http();
    const auto alice = server.member("alice");
    const std::string text = "喵🐱‍👤" + std::string(150, 'a');
    const auto first = http.post("/api/chat", { { "text", "第一" } }, alice);
    const auto second = http.post("/api/chat", { { "text", text } }, alice);
    ASSERT_TRUE(first.ok() && second.ok()) << first.msg() << second.msg();
    EXPECT_GT(second.body["id"].get<std::int64_t>(), first.body["id"].get<std::int64_t>());
    const auto lines = http.get("/api/chat?limit=80", alice).body["messages"];
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]["text"], text);
}

TEST(Engines, AFailedReadInABatchLeavesTheOthersWorking)
{
    xwtest::TestDatabase target;
    auto db = xw::openDatabase(target.target(), 2);
    bool refused = false;
    bool answered = false;
    db->readTogether([&] {
        try {
            db->read([](xw::Connection& c) {
                c.prepare("SELECT no_such_column FROM members").step();
                return true;
            });
        } catch (const xw::DbError&) {
            refused = true;
        }
        db->read([&](xw::Connection& c) {
            auto s = c.prepare("SELECT COUNT(*) FROM members");
            answered = s.step() && s.integer(0) == 0;
            return true;
        });
    });
    EXPECT_TRUE(refused);
    EXPECT_TRUE(answered);
}

// Two instances on one database, each with its own memory.
class TwoInstances : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!xwtest::testingPostgres())
            GTEST_SKIP() << "instances share a database only on PostgreSQL";
        ASSERT_EQ(xw::seedDemoCommand({ "--db", first.dbPath() }), 0);
        xw::ServerOptions options;
        options.dbPath = first.dbPath();
        options.threads = 4;
        options.clock = [this] { return first.now(); };
        second = std::make_unique<xw::Server>(options);
        secondPort = second->start();
    }
    xwtest::Http viaSecond() const { return xwtest::Http(secondPort); }
    // Sends `count` requests at once, every other one through each instance; returns how many
    // were answered ok. `send(http, i)` makes the i-th.
    int race(int count, const std::function<xwtest::Answer(xwtest::Http&, int)>& send)
    {
        std::atomic<int> ok { 0 };
        std::vector<std::thread> racers;
        for (int i = 0; i < count; ++i) {
            racers.emplace_back([&, i] {
                auto http = i % 2 ? first.http() : viaSecond();
                if (send(http, i).ok())
                    ++ok;
            });
        }
        for (auto& t : racers)
            t.join();
        return ok.load();
    }

    TestServer first;
    std::unique_ptr<xw::Server> second;
    int secondPort = 0;
};

TEST_F(TwoInstances, PurchasesOnBothInstancesSpendNoMoreThanTheBalance)
{
    // 100 coins and a 10-coin toy: 50 buyers at once, half on each instance.
    const auto alice = first.member("alice");
    std::atomic<int> failed { 0 }; // anything but "not enough coins"
    const int bought = race(50, [&](xwtest::Http& http, int) {
        auto a = http.post("/api/shop/buy", { { "id", "yarn" } }, alice);
        if (!a.ok() && a.msg() != "猫币不足")
            ++failed;
        return a;
    });
    EXPECT_EQ(bought, 10);
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(first.scalar("SELECT coin FROM members WHERE acc = 'alice'"), 0);
    EXPECT_EQ(first.scalar("SELECT count FROM inventory WHERE acc = 'alice'"), 10);
    EXPECT_EQ(first.scalar("SELECT COUNT(*) FROM members m WHERE m.coin != (SELECT "
                           "COALESCE(SUM(coin_delta), 0) FROM ledger l WHERE l.acc = m.acc)"),
        0);
}

// A session ended on one instance is ended on both, and so is every session an administrator
// ends from the console.
TEST_F(TwoInstances, SigningOutHoldsOnBoth)
{
    const auto phone = first.member("alice");
    const auto laptop = first.login("alice");
    auto second = viaSecond();
    ASSERT_EQ(second.get("/api/me", phone).status, 200);
    EXPECT_TRUE(second.post("/api/logout", nlohmann::json::object(), phone).ok());
    EXPECT_EQ(first.http().get("/api/me", phone).status, 401);
    EXPECT_EQ(second.get("/api/me", phone).status, 401);
    EXPECT_EQ(second.get("/api/me", laptop).status, 200);
    EXPECT_EQ(xw::endSessionsCommand({ "--db", first.dbPath(), "alice" }), 0);
    EXPECT_EQ(first.http().get("/api/me", laptop).status, 401);
    EXPECT_EQ(second.get("/api/me", laptop).status, 401);
}

TEST_F(TwoInstances, RedeemASingleUseCodeOnceWhenMembersRace)
{
    ASSERT_EQ(xw::addCodeCommand({ "--db", first.dbPath(), "ONCE-ONLY-1", "--coin", "30" }), 0);
    std::vector<std::string> tokens;
    for (int i = 0; i < 8; ++i)
        tokens.push_back(first.member("racer" + std::to_string(i)));
    EXPECT_EQ(race(8,
                  [&](xwtest::Http& http, int i) {
                      return http.post("/api/redeem", { { "code", "ONCE-ONLY-1" } }, tokens[i]);
                  }),
        1);
    EXPECT_EQ(first.scalar("SELECT used FROM codes WHERE code = 'ONCE-ONLY-1'"), 1);
}

TEST_F(TwoInstances, GiveTheDailySignInOnceWhenItRacesOverBoth)
{
    const auto alice = first.member("alice");
    EXPECT_EQ(race(10,
                  [&](xwtest::Http& http, int) {
                      return http.post("/api/points/signin", json::object(), alice);
                  }),
        1);
    EXPECT_EQ(first.scalar("SELECT fish FROM members WHERE acc = 'alice'"), 20);
}

TEST_F(TwoInstances, AgreeOnWhoIsOnline)
{
    const auto alice = first.member("alice");
    const auto bob = first.member("bob");
    ASSERT_TRUE(first.http().get("/api/me", bob).ok()); // bob is seen by the first only
    // The first instance writes its sightings from a thread of its own, within moments.
    const std::vector<std::string> both { "alice", "bob" };
    std::vector<std::string> accs;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (accs != both && std::chrono::steady_clock::now() < deadline) {
        if (!accs.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        accs.clear();
        const auto online = viaSecond().get("/api/online", alice);
        for (const auto& m : online.body["list"])
            accs.push_back(m["acc"]);
    }
    EXPECT_EQ(accs, both);
}

TEST_F(TwoInstances, ShareTheLimits)
{
    // Five board posts a minute, wherever they are sent; five failed logins lock the account.
    const auto alice = first.member("alice");
    for (int i = 0; i < 5; ++i) {
        auto http = i % 2 ? first.http() : viaSecond();
        ASSERT_TRUE(http.post("/api/board", { { "text", "留言" } }, alice).ok()) << i;
    }
    EXPECT_EQ(viaSecond().post("/api/board", { { "text", "留言" } }, alice).status, 429);
    EXPECT_EQ(first.http().post("/api/board", { { "text", "留言" } }, alice).status, 429);

    first.addMember("erin");
    const json wrong = { { "acc", "erin" }, { "pwd", "wrong" } };
    for (int i = 0; i < 5; ++i)
        (i % 2 ? first.http() : viaSecond()).post("/api/login", wrong);
    EXPECT_EQ(
        viaSecond().post("/api/login", { { "acc", "erin" }, { "pwd", "pw-erin" } }).status, 429);
}

TEST_F(TwoInstances, SignInThroughOneAndPlayThroughTheOther)
{
    const auto alice = first.member("alice");
    const auto bob = first.member("bob");
    const auto room = viaSecond().post("/api/rooms", nullptr, alice).body["room"]["id"];
    ASSERT_TRUE(room.is_string());
    ASSERT_TRUE(first.http().post("/api/rooms/join", { { "id", room } }, bob).ok());
    const auto state = viaSecond().get("/api/rooms/state?id=" + room.get<std::string>(), alice);
    EXPECT_TRUE(state.ok()) << state.msg();
}

} // namespace
