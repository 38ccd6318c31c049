// The economy: coins are taken once and atomically, never below zero; sign-in once a day;
// 10 小鱼干 buy 1 猫币; codes work up to their use count and once per member; seasons once.
#include "testserver.h"

#include <server/commands.h>

#include <gtest/gtest.h>

#include <thread>

using nlohmann::json;
using xwtest::TestServer;

namespace {

class Economy : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(xw::seedDemoCommand({ "--db", server.dbPath() }), 0);
        alice = server.member("alice");
    }
    json me(const std::string& token) { return http.get("/api/me", token).body["account"]; }
    // Every balance equals the sum of its ledger rows: no coin or fish appeared or vanished.
    void expectLedgerBalances()
    {
        EXPECT_EQ(
            server.scalar("SELECT COUNT(*) FROM members m WHERE m.coin != "
                          "(SELECT COALESCE(SUM(coin_delta), 0) FROM ledger l WHERE l.acc = m.acc) "
                          "OR m.fish != (SELECT COALESCE(SUM(fish_delta), 0) FROM ledger l "
                          "WHERE l.acc = m.acc)"),
            0);
    }
    void giveFish(const std::string& acc, std::int64_t fish)
    {
        // Sign-ins on consecutive days are the only source of fish.
        const auto token = server.login(acc);
        for (std::int64_t got = 0; got < fish; got += 20) {
            ASSERT_TRUE(http.post("/api/points/signin", json::object(), token).ok());
            server.advance(86400);
        }
    }

    TestServer server;
    xwtest::Http http = server.http();
    std::string alice;
};

TEST_F(Economy, BuyingChargesOnceAndWearsATitle)
{
    auto a = http.post("/api/shop/buy", { { "id", "title-apprentice" } }, alice);
    ASSERT_TRUE(a.ok()) << a.body.dump();
    EXPECT_EQ(a.body["coin"], 50);
    EXPECT_EQ(me(alice)["coin"], 50);
    EXPECT_EQ(me(alice)["title"], "见习猫师");
    a = http.post("/api/shop/buy", { { "id", "title-apprentice" } }, alice);
    EXPECT_EQ(a.msg(), "你已经拥有这个头衔了");
    EXPECT_EQ(me(alice)["coin"], 50);
    expectLedgerBalances();
}

TEST_F(Economy, BuyingRefusesWhatCannotBePaidAndChangesNothing)
{
    const auto before = me(alice);
    EXPECT_EQ(http.post("/api/shop/buy", { { "id", "title-master" } }, alice).msg(), "猫币不足");
    EXPECT_EQ(http.post("/api/shop/buy", { { "id", "no-such" } }, alice).msg(), "没有这件商品");
    EXPECT_EQ(
        http.post("/api/shop/buy", { { "id", 7 } }, alice).msg(), "商品编号格式不对，应为文本");
    EXPECT_EQ(me(alice), before);
    EXPECT_EQ(server.scalar("SELECT COUNT(*) FROM inventory"), 0);
}

TEST_F(Economy, ParallelPurchasesNeverOverspend)
{
    // 100 coins, 24 buyers of a 10-coin toy at once: exactly ten succeed.
    std::atomic<int> bought { 0 };
    std::vector<std::thread> buyers;
    for (int i = 0; i < 24; ++i) {
        buyers.emplace_back([&] {
            auto own = server.http();
            if (own.post("/api/shop/buy", { { "id", "yarn" } }, alice).ok())
                ++bought;
        });
    }
    for (auto& t : buyers)
        t.join();
    EXPECT_EQ(bought.load(), 10);
    EXPECT_EQ(me(alice)["coin"], 0);
    EXPECT_EQ(server.scalar("SELECT count FROM inventory WHERE acc = 'alice'"), 10);
    expectLedgerBalances();
}

TEST_F(Economy, SignInOncePerBeijingDay)
{
    // Move to one second before midnight in UTC+8.
    const auto local = server.now() + 8 * 3600;
    server.advance(86400 - local % 86400 - 1);
    auto a = http.post("/api/points/signin", json::object(), alice);
    ASSERT_TRUE(a.ok());
    EXPECT_EQ(a.body["gained"], 20);
    EXPECT_EQ(http.get("/api/points", alice).body["signed"], true);
    EXPECT_EQ(http.post("/api/points/signin", json::object(), alice).msg(),
        "今天已经签到过了，明天再来吧");
    server.advance(1);
    EXPECT_EQ(http.get("/api/points", alice).body["signed"], false);
    EXPECT_TRUE(http.post("/api/points/signin", json::object(), alice).ok());
    EXPECT_EQ(me(alice)["fish"], 40);
    expectLedgerBalances();
}

TEST_F(Economy, MembersSignInForDoubleFish)
{
    ASSERT_EQ(xw::addCodeCommand({ "--db", server.dbPath(), "VIP7-DAYS", "--days", "7" }), 0);
    ASSERT_TRUE(http.post("/api/redeem", { { "code", "vip7-days" } }, alice).ok());
    EXPECT_EQ(me(alice)["role"], "member");
    EXPECT_EQ(http.post("/api/points/signin", json::object(), alice).body["gained"], 40);
    server.advance(8 * 86400);
    EXPECT_EQ(me(alice)["role"], "player");
}

struct ExchangeCase {
    std::string name;
    json amount;
    std::string msg; // empty: accepted
    std::int64_t coin;
    std::int64_t fish;
};

void PrintTo(const ExchangeCase& c, std::ostream* os) { *os << c.name; }

class Exchange : public Economy, public ::testing::WithParamInterface<ExchangeCase> { };

TEST_P(Exchange, ConvertsTenFishToOneCoinOrRefuses)
{
    const auto& c = GetParam();
    giveFish("alice", 60);
    const auto a = http.post("/api/points/exchange", { { "amount", c.amount } }, alice);
    if (c.msg.empty())
        EXPECT_TRUE(a.ok()) << a.body.dump();
    else
        EXPECT_EQ(a.msg(), c.msg);
    EXPECT_EQ(me(alice)["coin"], c.coin);
    EXPECT_EQ(me(alice)["fish"], c.fish);
    expectLedgerBalances();
}

const ExchangeCase kExchangeCases[] = {
    { "ten", 10, "", 101, 50 },
    { "all", 60, "", 106, 0 },
    { "notMultipleOfTen", 25, "兑换数量必须是 10 的整数倍（10 小鱼干换 1 猫币）", 100, 60 },
    { "moreThanOwned", 70, "小鱼干不足", 100, 60 },
    { "zero", 0, "兑换数量超出范围（1～1000000000）", 100, 60 },
    { "negative", -10, "兑换数量超出范围（1～1000000000）", 100, 60 },
    { "huge", json::parse("18446744073709551615"), "兑换数量超出范围（1～1000000000）", 100, 60 },
    { "text", "10", "兑换数量格式不对，应为整数", 100, 60 },
    { "fraction", 10.5, "兑换数量格式不对，应为整数", 100, 60 },
    { "boolean", true, "兑换数量格式不对，应为整数", 100, 60 },
    { "missing", nullptr, "缺少兑换数量", 100, 60 },
};

INSTANTIATE_TEST_SUITE_P(Amounts, Exchange, ::testing::ValuesIn(kExchangeCases),
    [](const auto& info) { return info.param.name; });

TEST_F(Economy, RedeemCodeWorksUpToItsUsesAndOncePerMember)
{
    ASSERT_EQ(xw::addCodeCommand({ "--db", server.dbPath(), "KTL-TWO-USES", "--coin", "50",
                  "--days", "7", "--uses", "2" }),
        0);
    auto a = http.post("/api/redeem", { { "code", "ktl-two-uses" } }, alice);
    ASSERT_TRUE(a.ok()) << a.body.dump();
    EXPECT_EQ(a.body["coin"], 50);
    EXPECT_EQ(a.body["days"], 7);
    EXPECT_EQ(me(alice)["coin"], 150);
    EXPECT_EQ(http.post("/api/redeem", { { "code", "KTL-TWO-USES" } }, alice).msg(),
        "你已经用过这个兑换码了");
    EXPECT_TRUE(
        http.post("/api/redeem", { { "code", "KTL-TWO-USES" } }, server.member("bob")).ok());
    EXPECT_EQ(
        http.post("/api/redeem", { { "code", "KTL-TWO-USES" } }, server.member("carol")).msg(),
        "兑换码已被用完");
    EXPECT_EQ(http.post("/api/redeem", { { "code", "NOPE-1234" } }, alice).msg(), "兑换码无效");
    EXPECT_EQ(me(alice)["coin"], 150);
    // Both redemptions are in the admin log, without the full code.
    EXPECT_EQ(server.scalar("SELECT COUNT(*) FROM admin_log WHERE action = 'redeem'"), 2);
    EXPECT_EQ(server.scalar("SELECT COUNT(*) FROM admin_log WHERE text LIKE '%KTL-TWO-USES%'"), 0);
    expectLedgerBalances();
}

TEST_F(Economy, SeasonRewardOnceAfterTheEndForPoints)
{
    const auto bob = server.member("bob");
    EXPECT_EQ(http.post("/api/season/claim", json::object(), bob).msg(), "请先报名参赛");
    const auto before = http.get("/api/season", alice).body["signups"].get<int>();
    ASSERT_TRUE(http.post("/api/season/signup", json::object(), alice).ok());
    EXPECT_EQ(http.get("/api/season", alice).body["signups"], before + 1);
    EXPECT_EQ(http.get("/api/season/me", alice).body["signed"], true);
    EXPECT_EQ(http.post("/api/season/signup", json::object(), alice).msg(), "你已经报名了");
    // No reward while the season runs, nor for a season without a single point.
    EXPECT_EQ(
        http.post("/api/season/claim", json::object(), alice).msg(), "赛季结束后才能领取奖励");
    ASSERT_TRUE(http.post("/api/season/signup", json::object(), bob).ok());
    server.exec("UPDATE season_entries SET points = 3 WHERE acc = 'alice'");
    server.exec("UPDATE seasons SET status = '已结束'");
    EXPECT_EQ(
        http.post("/api/season/claim", json::object(), bob).msg(), "本赛季没有积分，没有奖励可领");
    ASSERT_TRUE(http.post("/api/season/claim", json::object(), alice).ok());
    EXPECT_EQ(me(alice)["coin"], 200);
    EXPECT_EQ(http.post("/api/season/claim", json::object(), alice).msg(), "奖励已经领取过了");
    EXPECT_EQ(me(alice)["coin"], 200);
    expectLedgerBalances();
}

TEST(EconomyEmpty, NoSeasonIsAClearRefusal)
{
    TestServer server;
    const auto token = server.member("alice");
    auto http = server.http();
    EXPECT_EQ(http.get("/api/season", token).msg(), "暂时没有赛季");
    EXPECT_EQ(http.get("/api/season/me", token).body["signed"], false);
    EXPECT_EQ(http.post("/api/season/signup", json::object(), token).msg(), "暂时没有赛季");
    EXPECT_TRUE(http.get("/api/shop", token).body["items"].empty());
}

} // namespace
