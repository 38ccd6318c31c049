// Online list, leaderboard and board: who was seen in the last five minutes, sorted rankings,
// newest posts first.
#include "testserver.h"

#include <gtest/gtest.h>

using nlohmann::json;
using xwtest::TestServer;

namespace {

// Keeps the server's order, so comparing the result checks sorting as well as membership. A null
// list gives an empty vector.
std::vector<std::string> accs(const json& list)
{
    std::vector<std::string> out;
    for (const auto& e : list)
        out.push_back(e["acc"]);
    return out;
}

TEST(Social, OnlineListShowsMembersSeenInTheLastFiveMinutes)
{
    TestServer server;
    auto http = server.http();
    const auto alice = server.member("alice");
    const auto bob = server.member("bob");
    const auto carol = server.member("carol");
    ASSERT_TRUE(http.get("/api/me", carol).ok());
    server.advance(4 * 60);
    ASSERT_TRUE(http.get("/api/me", bob).ok());
    auto list = http.get("/api/online", alice).body["list"];
    EXPECT_EQ(accs(list), (std::vector<std::string> { "alice", "bob", "carol" }));
    // Carol's last request is now 4 + 2 = 6 minutes old, past the five-minute limit, while bob's
    // is 2 minutes old and alice is asking herself.
    server.advance(2 * 60);
    list = http.get("/api/online", alice).body["list"];
    EXPECT_EQ(accs(list), (std::vector<std::string> { "alice", "bob" }));
    EXPECT_EQ(list[0]["status"], "在线");

    const auto room = http.post("/api/rooms", nullptr, alice).body["room"]["id"];
    ASSERT_TRUE(http.post("/api/rooms/join", { { "id", room } }, bob).ok());
    // The clock has not moved since the last reading, so the new status comes from the room alone.
    list = http.get("/api/online", alice).body["list"];
    EXPECT_EQ(list[0]["status"], "对局中");
}

TEST(Social, LeaderboardSortsByTheChosenKey)
{
    TestServer server;
    auto http = server.http();
    const auto alice = server.member("alice");
    const auto bob = server.member("bob");
    // Carol never logs in: being a member is enough to be ranked.
    server.addMember("carol");
    // Alice spends, Bob signs in: coins alice 50 < bob = carol 100; level: bob ahead.
    ASSERT_TRUE(http.post("/api/shop/buy", { { "id", "x" } }, alice).msg() == "没有这件商品");
    ASSERT_TRUE(http.post("/api/points/signin", json::object(), bob).ok());
    auto coin = http.get("/api/rank?by=coin").body["list"];
    EXPECT_EQ(accs(coin), (std::vector<std::string> { "alice", "bob", "carol" }));
    // Neighbours may hold equal coins, so ties pass.
    for (std::size_t i = 1; i < coin.size(); ++i)
        EXPECT_GE(coin[i - 1]["coin"].get<int>(), coin[i]["coin"].get<int>());
    // Bob's points sign-in is the one successful action here beyond logging in, which puts him
    // ahead at level 1.
    const auto level = http.get("/api/rank?by=level").body["list"];
    EXPECT_EQ(level[0]["acc"], "bob");
    EXPECT_EQ(level[0]["level"], 1);
}

TEST(Social, BoardShowsNewestFirstWithNames)
{
    TestServer server;
    auto http = server.http();
    // member() takes no nickname, so adding and logging in are separate steps.
    server.addMember("alice", false, "爱丽丝");
    const auto alice = server.login("alice");
    ASSERT_TRUE(http.post("/api/board", { { "text", "第一条" } }, alice).ok());
    // The server clock stands still between the two posts, so newest first must hold even within
    // the same second.
    ASSERT_TRUE(http.post("/api/board", { { "text", "第二条" } }, alice).ok());
    const auto list = http.get("/api/board", alice).body["list"];
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["text"], "第二条");
    EXPECT_EQ(list[0]["nick"], "爱丽丝");
    EXPECT_EQ(list[0]["acc"], "alice");
}

} // namespace
