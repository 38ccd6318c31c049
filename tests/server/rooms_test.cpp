// Online Gomoku rooms: the creator is black, the second member white; only a seated member
// moves, only on their turn and on an empty point; five or more ends the room, a full board
// draws.
#include "testserver.h"

#include <gtest/gtest.h>

using nlohmann::json;
using xwtest::TestServer;

namespace {

// Each test starts with a fresh server and one open room made by alice, whose id is in `id`; bob
// is a member but not yet seated.
class Rooms : public ::testing::Test {
protected:
    void SetUp() override
    {
        alice = server.member("alice");
        bob = server.member("bob");
        const auto a = http.post("/api/rooms", nullptr, alice);
        ASSERT_TRUE(a.ok()) << a.body.dump();
        id = a.body["room"]["id"].get<std::string>();
    }
    // A failed ASSERT leaves only this helper, so the calling test records the failure and still
    // runs on.
    void join() { ASSERT_TRUE(http.post("/api/rooms/join", { { "id", id } }, bob).ok()); }
    xwtest::Answer move(const std::string& token, int x, int y)
    {
        return http.post("/api/rooms/move", { { "id", id }, { "x", x }, { "y", y } }, token);
    }
    json room() { return http.get("/api/rooms/state?id=" + id, alice).body["room"]; }

    // `http` is initialised from `server`, so `server` has to be declared first.
    TestServer server;
    xwtest::Http http = server.http();
    std::string alice, bob, id;
};

TEST_F(Rooms, CreateThenJoinStartsAGameWithBlackToMove)
{
    auto r = room();
    EXPECT_EQ(r["host"], "alice");
    EXPECT_EQ(r["state"], "open");
    EXPECT_EQ(r["turn"], 1);
    EXPECT_EQ(id.size(), 8u);
    EXPECT_EQ(id.find_first_not_of("0123456789"), std::string::npos);
    join();
    r = room();
    EXPECT_EQ(r["state"], "playing");
    EXPECT_EQ(r["guest"], "bob");
    // 0 means that nobody has won; the same value later marks a draw, so `state` is needed to tell
    // the two apart.
    EXPECT_EQ(r["winner"], 0);
    // Either seated member entering again gets the room unchanged; a third is turned away.
    EXPECT_EQ(http.post("/api/rooms/join", { { "id", id } }, alice).body["room"], r);
    EXPECT_EQ(http.post("/api/rooms/join", { { "id", id } }, bob).body["room"], r);
    EXPECT_EQ(
        http.post("/api/rooms/join", { { "id", id } }, server.member("carol")).msg(), "房间已满");
}

struct MoveCase {
    std::string name;
    json body; // "ID" stands for the room's id
    std::string who; // "alice", "bob" or "carol"
    // When true, bob has joined and alice has opened at (7,7) before the tested move, so it is
    // bob's turn.
    bool joined;
    std::string msg;
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class MoveRefusal : public Rooms, public ::testing::WithParamInterface<MoveCase> { };

// The room is read before and after the refused move and compared as a whole, so a change to any
// field it shows fails the test.
TEST_P(MoveRefusal, LeavesTheRoomUnchanged)
{
    const auto& c = GetParam();
    if (c.joined)
        join();
    ASSERT_TRUE(!c.joined || move(alice, 7, 7).ok());
    const auto before = room();
    json body = c.body;
    // The table is built before any room exists, so the real id is filled in here. Asking
    // contains() first matters: [] on a missing key of a non-const json would add a null "id", and
    // the "noRoom" case would no longer lack one.
    if (body.contains("id") && body["id"] == "ID")
        body["id"] = id;
    // carol is registered only for the case that names her.
    const auto token = c.who == "alice" ? alice : c.who == "bob" ? bob : server.member("carol");
    const auto a = http.post("/api/rooms/move", body, token);
    EXPECT_FALSE(a.ok());
    EXPECT_EQ(a.msg(), c.msg);
    EXPECT_EQ(room(), before);
}

// The bad coordinates are sent by bob in a joined room, when it is his turn, so the refusal cannot
// be about the turn. 15 and -1 lie just outside the valid 0 to 14, and "occupied" aims at alice's
// opening stone on (7,7).
const MoveCase kMoveCases[] = {
    { "beforeJoin", { { "id", "ID" }, { "x", 0 }, { "y", 0 } }, "alice", false, "对手还没加入" },
    { "outOfTurn", { { "id", "ID" }, { "x", 0 }, { "y", 0 } }, "alice", true, "还没轮到你" },
    { "occupied", { { "id", "ID" }, { "x", 7 }, { "y", 7 } }, "bob", true, "这里已经有棋子了" },
    { "notSeated", { { "id", "ID" }, { "x", 0 }, { "y", 0 } }, "carol", true, "你不在这个房间里" },
    { "xOffBoard", { { "id", "ID" }, { "x", 15 }, { "y", 0 } }, "bob", true,
        "横坐标超出范围（0～14）" },
    { "yNegative", { { "id", "ID" }, { "x", 0 }, { "y", -1 } }, "bob", true,
        "纵坐标超出范围（0～14）" },
    { "xAsText", { { "id", "ID" }, { "x", "1" }, { "y", 0 } }, "bob", true,
        "横坐标格式不对，应为整数" },
    { "noY", { { "id", "ID" }, { "x", 1 } }, "bob", true, "缺少纵坐标" },
    { "unknownRoom", { { "id", "00000000" }, { "x", 0 }, { "y", 0 } }, "bob", true, "房间不存在" },
    { "noRoom", { { "x", 0 }, { "y", 0 } }, "bob", true, "房间号不能为空" },
    { "roomAsNumber", { { "id", 12345678 }, { "x", 0 }, { "y", 0 } }, "bob", true,
        "房间号格式不对，应为文本" },
};

INSTANTIATE_TEST_SUITE_P(Moves, MoveRefusal, ::testing::ValuesIn(kMoveCases),
    [](const auto& info) { return info.param.name; });

TEST_F(Rooms, FiveInARowWinsAndCountsForTheLeaderboard)
{
    join();
    // After the loop each side has four in a row, x 0 to 3, black on row 7 and white on row 8.
    // Black moves first and so completes five at x 4 before white can.
    for (int x = 0; x < 4; ++x) {
        ASSERT_TRUE(move(alice, x, 7).ok());
        ASSERT_TRUE(move(bob, x, 8).ok());
    }
    const auto a = move(alice, 4, 7);
    ASSERT_TRUE(a.ok());
    EXPECT_EQ(a.body["room"]["state"], "done");
    EXPECT_EQ(a.body["room"]["winner"], 1);
    EXPECT_EQ(move(bob, 4, 8).msg(), "这局已经结束了");
    const auto rank = http.get("/api/rank?by=win", alice).body["list"];
    ASSERT_FALSE(rank.empty());
    EXPECT_EQ(rank[0]["acc"], "alice");
    EXPECT_EQ(rank[0]["win"], 1);
}

TEST_F(Rooms, SixInARowAlsoWins)
{
    join();
    // Column 3 is left out, so the longest black run is three until the last move joins 0-2 and
    // 4-5 into six.
    const int blacks[] = { 0, 1, 2, 4, 5 };
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(move(alice, blacks[i], 7).ok());
        ASSERT_TRUE(move(bob, i, 9 + (i % 2)).ok()); // never five for white
    }
    const auto a = move(alice, 3, 7);
    EXPECT_EQ(a.body["room"]["state"], "done");
    EXPECT_EQ(a.body["room"]["winner"], 1);
}

TEST_F(Rooms, FullBoardWithoutFiveIsADraw)
{
    join();
    // Colour 1 + ((x / 2 + y) % 2) has no five in any direction: 113 black and 112 white points.
    std::vector<int> black, white;
    // Along a row the colours come in pairs, and down a column they alternate. An even row has 8
    // black points and an odd one 7, so 8 * 8 + 7 * 7 = 113.
    for (int y = 0; y < 15; ++y) {
        for (int x = 0; x < 15; ++x)
            ((x / 2 + y) % 2 == 0 ? black : white).push_back(y * 15 + x);
    }
    ASSERT_EQ(black.size(), 113u);
    xwtest::Answer last;
    for (std::size_t i = 0; i < black.size(); ++i) {
        last = move(alice, black[i] % 15, black[i] / 15);
        ASSERT_TRUE(last.ok()) << i << ": " << last.body.dump();
        // Black has one point more than white, so the last black stone, at i = 112, gets no reply
        // and is move 225. Until then every answer to white must still say "playing".
        if (i < white.size()) {
            last = move(bob, white[i] % 15, white[i] / 15);
            ASSERT_TRUE(last.ok()) << i << ": " << last.body.dump();
            ASSERT_EQ(last.body["room"]["state"], "playing");
        }
    }
    EXPECT_EQ(last.body["room"]["state"], "done");
    EXPECT_EQ(last.body["room"]["winner"], 0);
    EXPECT_EQ(last.body["room"]["moves"], 225);
}

TEST_F(Rooms, JoinRefusals)
{
    EXPECT_EQ(http.post("/api/rooms/join", { { "id", "99999999" } }, bob).msg(), "房间不存在");
    // An id of nothing but spaces is refused as empty, not looked up as an unknown room.
    EXPECT_EQ(http.post("/api/rooms/join", { { "id", "  " } }, bob).msg(), "房间号不能为空");
    EXPECT_EQ(http.get("/api/rooms/state?id=", bob).msg(), "房间号不能为空");
}

TEST_F(Rooms, OpenRoomsPerMemberAreLimited)
{
    // SetUp already opened one room for alice; these two bring her to three, and the next request
    // is refused.
    ASSERT_TRUE(http.post("/api/rooms", nullptr, alice).ok());
    ASSERT_TRUE(http.post("/api/rooms", nullptr, alice).ok());
    EXPECT_EQ(
        http.post("/api/rooms", nullptr, alice).msg(), "你已有 3 个房间在等待对手，先用它们吧");
}

} // namespace
