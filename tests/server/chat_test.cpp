// The chat answer is built once and then given to every poller until the chat changes: each
// kind of change must reach the next poll, whoever made it.
#include "testserver.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> lines(const xwtest::Answer& a)
{
    std::vector<std::string> out;
    for (const auto& m : a.body.at("messages"))
        out.push_back(m.at("nick").get<std::string>() + "「" + m.at("title").get<std::string>()
            + "」" + m.at("text").get<std::string>());
    return out;
}

TEST(Chat, EveryChangeReachesTheNextPoll)
{
    xwtest::TestServer server;
    const auto alice = server.member("alice");
    const auto bob = server.member("bob");
    auto http = server.http();
    auto poll = [&](const std::string& token, int limit = 80) {
        const auto a = http.get("/api/chat?limit=" + std::to_string(limit), token);
        EXPECT_TRUE(a.ok()) << a.msg();
        return a.ok() ? lines(a) : std::vector<std::string> {};
    };

    const auto empty = poll(alice);
    ASSERT_TRUE(http.post("/api/chat", { { "text", "一" } }, alice).ok());
    EXPECT_EQ(poll(bob).size(), empty.size() + 1); // a new message
    EXPECT_EQ(poll(alice), poll(bob)); // the same answer for everyone

    // A name changed by hand in the database, as an administrator would.
    server.exec("UPDATE members SET title = '猫王' WHERE acc = 'alice'");
    EXPECT_EQ(poll(bob).back(), "alice「猫王」一");
    server.exec("UPDATE members SET nick = '小爱' WHERE acc = 'alice'");
    EXPECT_EQ(poll(bob).back(), "小爱「猫王」一");

    // A message removed by hand.
    ASSERT_TRUE(http.post("/api/chat", { { "text", "二" } }, bob).ok());
    EXPECT_EQ(poll(alice).back(), "bob「」二");
    server.exec("DELETE FROM chat WHERE text = '二'");
    EXPECT_EQ(poll(alice).back(), "小爱「猫王」一");

    // Each limit gets its own answer.
    ASSERT_TRUE(http.post("/api/chat", { { "text", "三" } }, bob).ok());
    EXPECT_EQ(poll(alice, 1), (std::vector<std::string> { "bob「」三" }));
    EXPECT_EQ(poll(alice, 2).size(), 2u);
}

} // namespace
