// A hard kill (SIGKILL) in the middle of a burst of writes loses nothing that was acknowledged
// and leaves the economy balanced: coins spent are exactly the toys bought, and the ledger adds
// up to every balance.
#include "child.h"
#include "testserver.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <mutex>
#include <set>
#include <thread>

using namespace std::chrono_literals;
using nlohmann::json;
using xwtest::Child;
using xwtest::runServerCommand;

namespace {

constexpr int kWriters = 6;
constexpr int kPostsEach = 60; // stays under the 500 chat lines kept
constexpr std::int64_t kStartCoin = 100 + 1000;
constexpr std::int64_t kToyPrice = 10;

struct Acknowledged {
    std::mutex mutex;
    std::set<std::string> posts;
    std::map<std::string, int> toys;
    int total = 0;
};

TEST(Durability, AcknowledgedWritesSurviveSigkill)
{
    xwtest::TempDir dir;
    const auto db = dir.file("x.db");
    ASSERT_EQ(runServerCommand({ "seed-demo", "--db", db }).code, 0);
    ASSERT_EQ(
        runServerCommand({ "add-code", "--db", db, "BURST-1000", "--coin", "1000", "--uses", "50" })
            .code,
        0);
    std::vector<std::string> names;
    for (int i = 0; i < kWriters; ++i) {
        names.push_back("writer" + std::to_string(i));
        ASSERT_EQ(
            runServerCommand({ "add-member", "--db", db, names.back() }, "pw123456\n").code, 0);
    }

    auto server
        = std::make_unique<Child>(std::vector<std::string> { "serve", "--db", db, "--port", "0" });
    const int port = server->waitListening();
    ASSERT_GT(port, 0);
    std::vector<std::string> tokens;
    for (const auto& name : names) {
        xwtest::Http http(port);
        const auto a = http.post("/api/login", { { "acc", name }, { "pwd", "pw123456" } });
        ASSERT_TRUE(a.ok());
        tokens.push_back(a.body["token"]);
        ASSERT_TRUE(http.post("/api/redeem", { { "code", "BURST-1000" } }, tokens.back()).ok());
    }

    Acknowledged acked;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            xwtest::Http http(port);
            for (int j = 0; j < kPostsEach; ++j) {
                const auto text = names[w] + "-" + std::to_string(j);
                // Stop at the first call without an answer: the server is gone.
                const auto post = http.post("/api/chat", { { "text", text } }, tokens[w]);
                if (post.status == 0)
                    return;
                const auto buy = http.post("/api/shop/buy", { { "id", "yarn" } }, tokens[w]);
                std::lock_guard lock(acked.mutex);
                if (post.ok()) {
                    acked.posts.insert(text);
                    ++acked.total;
                }
                if (buy.ok()) {
                    ++acked.toys[names[w]];
                    ++acked.total;
                }
                if (buy.status == 0)
                    return;
            }
        });
    }
    // Kill once a good part of the burst is acknowledged, while the writers are still going.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
        {
            std::lock_guard lock(acked.mutex);
            if (acked.total >= kWriters * kPostsEach / 2)
                break;
        }
        std::this_thread::sleep_for(5ms);
    }
    server->signal(SIGKILL);
    for (auto& t : writers)
        t.join();
    EXPECT_EQ(server->wait(10s), -1);
    server.reset();
    ASSERT_GT(acked.total, 0);
    ASSERT_LT(acked.posts.size(), static_cast<std::size_t>(kWriters * kPostsEach))
        << "the kill came after the burst; nothing was tested";

    // Restart on the same file: the write-ahead log is replayed.
    Child again({ "serve", "--db", db, "--port", "0" });
    const int port2 = again.waitListening();
    ASSERT_GT(port2, 0);
    xwtest::Http http(port2);
    EXPECT_TRUE(http.get("/api/integrity").ok());
    for (const auto& text : acked.posts)
        EXPECT_EQ(xwtest::scalarIn(db, "SELECT COUNT(*) FROM chat WHERE text = '" + text + "'"), 1)
            << text;
    for (const auto& name : names) {
        const auto toys = xwtest::scalarIn(
            db, "SELECT COALESCE((SELECT count FROM inventory WHERE acc = '" + name + "'), 0)");
        const auto coin
            = xwtest::scalarIn(db, "SELECT coin FROM members WHERE acc = '" + name + "'");
        // A purchase in flight at the kill may or may not have landed, but never half.
        EXPECT_GE(toys, acked.toys[name]) << name;
        EXPECT_LE(toys, acked.toys[name] + 1) << name;
        EXPECT_EQ(coin + toys * kToyPrice, kStartCoin) << name;
        EXPECT_EQ(
            xwtest::scalarIn(db, "SELECT SUM(coin_delta) FROM ledger WHERE acc = '" + name + "'"),
            coin)
            << name;
    }
    again.signal(SIGTERM);
    EXPECT_EQ(again.wait(20s), 0);
}

} // namespace
