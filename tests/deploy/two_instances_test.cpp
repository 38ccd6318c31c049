// Two server instances on one PostgreSQL database behind HAProxy (deploy/haproxy.cfg): what one
// instance writes the other serves, a race for the last coins spread over both spends them once,
// and when one instance dies the balancer keeps every member answered by the other.
// Needs KL_TEST_POSTGRES (scripts/with-postgres sets it); skipped without it.
#include "cluster.h"

#include "child.h"
#include "rawclient.h"
#include "testserver.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <latch>
#include <mutex>
#include <sstream>
#include <thread>
#include <unistd.h>

using nlohmann::json;
using xwdeploy::milliseconds;
using xwtest::Answer;

namespace {

using Clock = std::chrono::steady_clock;

// One member's kept-alive connection, as the phone client keeps it.
class Client {
public:
    explicit Client(int port)
        : m_client("127.0.0.1", port)
    {
        m_client.set_keep_alive(true);
        m_client.set_connection_timeout(5);
        m_client.set_read_timeout(15);
    }
    Answer get(const std::string& path, const std::string& token = {})
    {
        return toAnswer(m_client.Get(path, headers(token)));
    }
    Answer post(const std::string& path, const json& body, const std::string& token = {})
    {
        return toAnswer(m_client.Post(path, headers(token),
            body.is_null() ? std::string() : body.dump(), "application/json"));
    }

private:
    static httplib::Headers headers(const std::string& token)
    {
        httplib::Headers h { { "User-Agent", "KittlaneNative-iOS" } };
        if (!token.empty())
            h.emplace("Authorization", "Bearer " + token);
        return h;
    }
    static Answer toAnswer(const httplib::Result& result)
    {
        Answer a;
        if (!result)
            return a;
        a.status = result->status;
        a.body = json::parse(result->body, nullptr, false);
        if (a.body.is_discarded())
            a.body = nullptr;
        return a;
    }

    httplib::Client m_client;
};

bool executable(const std::string& path)
{
    return !path.empty() && access(path.c_str(), X_OK) == 0;
}

class TwoInstances : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* server = std::getenv("KL_TEST_POSTGRES");
        if (!server || !*server)
            GTEST_SKIP() << "KL_TEST_POSTGRES is not set; run under scripts/with-postgres";
        if (!executable(KL_HAPROXY_BIN))
            GTEST_SKIP() << "haproxy is not installed; run scripts/setup";
        m_db.emplace(server);
        // Both start at once on the empty database: one creates the schema, the other waits.
        const std::vector<std::string> behindTheBalancer { "--trusted-proxy", "127.0.0.1" };
        m_one.emplace(xwtest::serverBinary(), m_db->url(), behindTheBalancer);
        m_two.emplace(xwtest::serverBinary(), m_db->url(), behindTheBalancer);
        ASSERT_TRUE(m_one->waitListening());
        ASSERT_TRUE(m_two->waitListening());
        m_balancer.emplace(KL_HAPROXY_BIN, KL_HAPROXY_CFG,
            std::vector { m_one->port(), m_two->port() }, logFile());
        ASSERT_TRUE(m_balancer->waitHealthy()) << haproxyLog();
    }

    void TearDown() override
    {
        if (HasFailure() && m_balancer)
            std::cerr << "HAProxy's log:\n" << haproxyLog();
        m_balancer.reset();
        // Every instance still here stops cleanly on SIGTERM (a crash or a sanitizer's report
        // would change the code).
        for (auto* instance : { &m_one, &m_two }) {
            if (*instance) {
                EXPECT_EQ((*instance)->process().stop(), 0);
            }
        }
        m_one.reset();
        m_two.reset();
        m_db.reset();
    }

    std::string logFile() const { return m_dir.file("haproxy.log"); }
    std::string haproxyLog() const
    {
        std::ifstream in(logFile());
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

    int one() const { return m_one->port(); }
    int two() const { return m_two->port(); }
    int front() const { return m_balancer->port(); }

    void addMember(const std::string& acc)
    {
        const auto done = xwtest::runServerCommand(
            { "add-member", "--db", m_db->url(), acc }, "pw-" + acc + "\n");
        ASSERT_EQ(done.code, 0) << done.err;
    }
    std::string login(int port, const std::string& acc)
    {
        const auto a = Client(port).post("/api/login", { { "acc", acc }, { "pwd", "pw-" + acc } });
        EXPECT_TRUE(a.ok()) << a.status << " " << a.msg();
        return a.ok() ? a.body["token"].get<std::string>() : std::string();
    }
    std::string member(const std::string& acc)
    {
        addMember(acc);
        return login(front(), acc);
    }
    xwdeploy::Pg pg() const { return xwdeploy::Pg(m_db->url()); }

    xwtest::TempDir m_dir;
    std::optional<xwdeploy::ScratchDatabase> m_db;
    std::optional<xwdeploy::Instance> m_one, m_two;
    std::optional<xwdeploy::Balancer> m_balancer;
};

TEST_F(TwoInstances, WhatOneInstanceWritesTheOtherServes)
{
    addMember("alice");
    addMember("bob");
    // Signed in on instance 1, the token works on instance 2 and through the balancer.
    const auto alice = login(one(), "alice");
    ASSERT_FALSE(alice.empty());
    Client viaOne(one()), viaTwo(two()), viaFront(front());
    auto a = viaTwo.post("/api/rooms", nullptr, alice);
    ASSERT_TRUE(a.ok()) << a.msg();
    const auto id = a.body["room"]["id"].get<std::string>();
    EXPECT_EQ(viaOne.get("/api/rooms/state?id=" + id, alice).body["room"]["state"], "open");

    const auto bob = login(front(), "bob");
    ASSERT_TRUE(viaFront.post("/api/rooms/join", { { "id", id } }, bob).ok());
    a = viaTwo.get("/api/rooms/state?id=" + id, alice);
    EXPECT_EQ(a.body["room"]["state"], "playing");
    EXPECT_EQ(a.body["room"]["guest"], "bob");
    ASSERT_TRUE(
        viaOne.post("/api/rooms/move", { { "id", id }, { "x", 7 }, { "y", 7 } }, alice).ok());
    EXPECT_EQ(viaTwo.get("/api/rooms/state?id=" + id, bob).body["room"]["board"][7 * 15 + 7], 1);
    EXPECT_EQ(viaFront.get("/api/rooms/state?id=" + id, bob).body["room"]["moves"], 1);
}

TEST_F(TwoInstances, ChatPresenceAndLimitsHoldAcrossInstances)
{
    const auto alice = member("alice");
    const auto bob = member("bob");
    const auto carol = member("carol");
    Client viaOne(one()), viaTwo(two());
    const auto chatTexts = [&](Client& c) {
        std::vector<std::string> texts;
        const auto a = c.get("/api/chat?limit=80", bob);
        EXPECT_TRUE(a.ok()) << a.status << " " << a.msg();
        for (const auto& line : a.body["messages"])
            texts.push_back(line.value("text", ""));
        return texts;
    };
    // Instance 2 keeps its chat answer until the chat changes, also when instance 1 changed it.
    const auto before = chatTexts(viaTwo);
    ASSERT_TRUE(viaOne.post("/api/chat", { { "text", "两台都看得见" } }, alice).ok());
    const auto after = chatTexts(viaTwo);
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after.back(), "两台都看得见");

    // Seen only by instance 1, carol is online for a member asking instance 2 as soon as
    // instance 1 has written its sightings (its own thread does, within moments).
    ASSERT_TRUE(viaOne.get("/api/me", carol).ok());
    bool carolOnline = false;
    xwtest::Answer online;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!carolOnline && std::chrono::steady_clock::now() < deadline) {
        online = viaTwo.get("/api/online", bob);
        for (const auto& m : online.body["list"])
            carolOnline = carolOnline || m.value("acc", "") == "carol";
        if (!carolOnline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(carolOnline) << online.body.dump();

    // Five board posts a minute per member, counted over both instances together.
    for (int i = 0; i < 5; ++i) {
        auto& c = i % 2 ? viaTwo : viaOne;
        ASSERT_TRUE(
            c.post("/api/board", { { "text", "第" + std::to_string(i) + "条" } }, alice).ok());
    }
    for (auto* c : { &viaOne, &viaTwo }) {
        const auto a = c->post("/api/board", { { "text", "再一条" } }, alice);
        EXPECT_EQ(a.status, 429);
        EXPECT_EQ(a.msg(), "留言太频繁了，请稍后再试");
    }
}

// The balancer tells the instances who is asking, and a client cannot tell them otherwise:
// guesses sent with a forged X-Forwarded-For still count for the address they came from.
TEST_F(TwoInstances, TheBalancerNamesTheRealClient)
{
    addMember("owner");
    const auto signIn
        = [&](const std::string& from, const std::string& pwd, const std::string& forged) {
              xwtest::RawConnection c(front(), from);
              const auto body = json { { "acc", "owner" }, { "pwd", pwd } }.dump();
              c.send(xwtest::RawConnection::request(
                  "POST", "/api/login", {}, body, { "X-Forwarded-For: " + forged }));
              const auto a = c.read(std::chrono::seconds(30));
              return a ? a->status : 0;
          };
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(signIn("127.0.0.2", "guess", "10.9.9." + std::to_string(i)), i < 5 ? 401 : 429);
    EXPECT_EQ(signIn("127.0.0.2", "pw-owner", "10.9.9.99"), 429);
    EXPECT_EQ(signIn("127.0.0.3", "pw-owner", "127.0.0.2"), 200);
}

TEST_F(TwoInstances, RaceForTheLastCoinsSpendsThemOnce)
{
    const auto seeded = xwtest::runServerCommand({ "seed-demo", "--db", m_db->url() });
    ASSERT_EQ(seeded.code, 0) << seeded.err;
    const auto alice = member("alice");
    Client c(front());
    // 100 - 50 - 20 leaves 30 猫币: enough for exactly one more 20-coin can.
    ASSERT_TRUE(c.post("/api/shop/buy", { { "id", "title-apprentice" } }, alice).ok());
    ASSERT_TRUE(c.post("/api/shop/buy", { { "id", "fish-can" } }, alice).ok());
    ASSERT_EQ(c.get("/api/me", alice).body["account"]["coin"], 30);

    constexpr int kBuyers = 50;
    std::latch connected(kBuyers), go(1);
    std::atomic<int> bought { 0 }, refused { 0 };
    std::mutex otherMutex;
    std::vector<std::string> other;
    std::vector<std::thread> buyers;
    for (int i = 0; i < kBuyers; ++i) {
        buyers.emplace_back([&] {
            Client own(front());
            own.get("/api/health"); // the connection is open before the race starts
            connected.count_down();
            go.wait();
            const auto a = own.post("/api/shop/buy", { { "id", "fish-can" } }, alice);
            if (a.ok())
                ++bought;
            else if (a.msg() == "猫币不足")
                ++refused;
            else {
                std::lock_guard lock(otherMutex);
                other.push_back(std::to_string(a.status) + " " + a.msg());
            }
        });
    }
    connected.wait();
    const auto before = m_balancer->servers(); // counted from here: the purchases alone
    go.count_down();
    for (auto& t : buyers)
        t.join();
    EXPECT_EQ(bought.load(), 1);
    EXPECT_EQ(refused.load(), kBuyers - 1);
    EXPECT_TRUE(other.empty()) << other.front();

    // Both instances took part in the race.
    const auto after = m_balancer->servers();
    EXPECT_GT(after.at("xw1").requests, before.at("xw1").requests);
    EXPECT_GT(after.at("xw2").requests, before.at("xw2").requests);

    EXPECT_EQ(c.get("/api/me", alice).body["account"]["coin"], 10);
    auto db = pg();
    EXPECT_EQ(db.integer("SELECT coin FROM members WHERE acc = 'alice'"), 10);
    EXPECT_EQ(db.integer("SELECT SUM(coin_delta) FROM ledger WHERE acc = 'alice'"), 10);
    EXPECT_EQ(
        db.integer("SELECT count FROM inventory WHERE acc = 'alice' AND item_id = 'fish-can'"), 2);
}

TEST_F(TwoInstances, KilledInstanceLeavesTheOtherAnsweringEveryMember)
{
    const auto alice = member("alice");
    const auto bob = member("bob");
    const auto id = Client(front()).post("/api/rooms", nullptr, alice).body["room"]["id"];
    ASSERT_TRUE(id.is_string());

    // Members poll the room and the chat and now and then say something, each on its own
    // kept-alive connection, as fast as they are answered.
    struct Done {
        Clock::time_point sent, answered;
        bool ok;
        bool post;
        int status;
    };
    constexpr int kMembers = 8;
    constexpr int kMaxPosts = 300; // the chat keeps 500 lines: all of this run's stay countable
    std::atomic<bool> stop { false };
    std::atomic<int> posts { 0 };
    std::atomic<long> answered { 0 };
    std::mutex doneMutex;
    std::vector<Done> done;
    std::vector<std::thread> members;
    for (int m = 0; m < kMembers; ++m) {
        members.emplace_back([&, m] {
            Client own(front());
            const auto& token = m % 2 ? bob : alice;
            std::vector<Done> mine;
            for (long n = 0; !stop; ++n) {
                const auto sent = Clock::now();
                Answer a;
                bool post = false;
                if (n % 8 == 7 && posts.fetch_add(1) < kMaxPosts) {
                    post = true;
                    a = own.post("/api/chat", { { "text", "压测 " + std::to_string(m) } }, token);
                } else if (n % 2) {
                    a = own.get("/api/chat?limit=80", token);
                } else {
                    a = own.get("/api/rooms/state?id=" + id.get<std::string>(), token);
                }
                mine.push_back({ sent, Clock::now(), a.ok(), post, a.status });
                ++answered;
            }
            std::lock_guard lock(doneMutex);
            done.insert(done.end(), mine.begin(), mine.end());
        });
    }
    const auto waitAnswered = [&](long count) {
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (answered < count && Clock::now() < deadline)
            std::this_thread::sleep_for(milliseconds(5));
        return answered >= count;
    };
    const bool warmed = waitAnswered(200);
    m_one->process().signal(SIGKILL);
    const auto killedAt = Clock::now();
    const bool noticed = m_balancer->waitDown("xw1", milliseconds(15000));
    const auto noticedAt = Clock::now();
    const auto answeredAtNotice = answered.load();
    // One request of each member may have been on its way at the notice.
    const bool continued = waitAnswered(answeredAtNotice + 400 + kMembers);
    stop = true;
    for (auto& t : members)
        t.join();
    ASSERT_TRUE(warmed);
    ASSERT_TRUE(noticed) << "HAProxy never took the dead instance out";
    ASSERT_TRUE(continued);
    EXPECT_EQ(m_one->process().wait(milliseconds(5000)), -1);
    m_one.reset(); // ended by the kill, not by a fault

    long afterNotice = 0, failedAfterNotice = 0, failedAtKill = 0, failedPosts = 0;
    long acknowledgedPosts = 0;
    for (const auto& d : done) {
        if (d.sent >= noticedAt) {
            ++afterNotice;
            failedAfterNotice += !d.ok;
        } else if (!d.ok) {
            ++failedAtKill;
            EXPECT_GE(d.answered, killedAt) << "a request failed before the kill: " << d.status;
        }
        failedPosts += d.post && !d.ok;
        acknowledgedPosts += d.post && d.ok;
    }
    EXPECT_GE(afterNotice, 400);
    EXPECT_EQ(failedAfterNotice, 0);
    // Only what was in flight on the dead instance may fail: a GET is tried again on the
    // other one, a POST is not (it may have been done), so at most a few per member.
    EXPECT_LE(failedAtKill, 2 * kMembers);
    std::cerr << failedAtKill << " failed at the kill, " << failedPosts << " of them posts\n";
    // Every acknowledged line was written once; a failed one at most once.
    const auto lines = pg().integer("SELECT COUNT(*) FROM chat WHERE text LIKE '压测 %'");
    ASSERT_TRUE(lines.has_value());
    EXPECT_GE(*lines, acknowledgedPosts);
    EXPECT_LE(*lines, acknowledgedPosts + failedPosts);

    // New sign-ins are served too.
    addMember("carol");
    EXPECT_FALSE(login(front(), "carol").empty());
}

} // namespace
