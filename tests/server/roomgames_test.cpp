// Rooms for every game: Go and Xiangqi moves judged by the same rules values the pages play
// through, how each game ends and says why, resignation, a game that ends on time, the rooms a
// member comes back to, rooms that live while their members still ask for them, and a bound on
// the rooms one member may hold.
#include "testserver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using nlohmann::json;
using xwtest::Answer;
using xwtest::TestServer;

namespace {

using namespace std::chrono_literals;

json at(int x, int y) { return { { "x", x }, { "y", y } }; }
json from(int a, int b) { return { { "from", a }, { "to", b } }; }

class RoomGames : public ::testing::Test {
protected:
    void SetUp() override
    {
        alice = server.member("alice");
        bob = server.member("bob");
    }
    // A room of `game` that bob has joined; alice moves first.
    std::string playing(const std::string& game)
    {
        const auto a = http.post("/api/rooms", { { "game", game } }, alice);
        EXPECT_TRUE(a.ok()) << a.body.dump();
        EXPECT_EQ(a.body["room"]["game"], game);
        const auto id = a.body["room"]["id"].get<std::string>();
        const auto b = http.post("/api/rooms/join", { { "id", id }, { "game", game } }, bob);
        EXPECT_TRUE(b.ok()) << b.body.dump();
        return id;
    }
    Answer move(const std::string& token, const std::string& id, json body)
    {
        body["id"] = id;
        return http.post("/api/rooms/move", body, token);
    }
    json room(const std::string& id, const std::string& token = {})
    {
        return http.get("/api/rooms/state?id=" + id, token.empty() ? alice : token).body["room"];
    }
    // Puts a position into the room as an administrator would by hand.
    void setBoard(const std::string& id, const std::string& cells, int turn)
    {
        server.exec("UPDATE rooms SET board = '" + cells + "', turn = " + std::to_string(turn)
            + " WHERE id = '" + id + "'");
    }

    TestServer server;
    xwtest::Http http = server.http();
    std::string alice, bob;
};

// Moves of the wrong shape for the room's game are refused with a text that says what to send.
struct ShapeCase {
    std::string name;
    std::string game;
    json body;
    int status;
    std::string msg;
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class MoveShape : public RoomGames, public ::testing::WithParamInterface<ShapeCase> { };

TEST_P(MoveShape, IsRefusedAndChangesNothing)
{
    const auto& c = GetParam();
    const auto id = playing(c.game);
    const auto before = room(id);
    const auto a = move(alice, id, c.body);
    EXPECT_EQ(a.status, c.status);
    EXPECT_EQ(a.msg(), c.msg);
    EXPECT_EQ(room(id), before);
}

const ShapeCase kShapeCases[] = {
    { "gomokuFromTo", "gomoku", from(1, 2), 400, "这是五子棋房间，请用 x、y 落子" },
    { "gomokuPass", "gomoku", { { "pass", true } }, 400, "五子棋不能停一手" },
    { "goFromTo", "go", from(1, 2), 400, "这是围棋房间，请用 x、y 落子，或停一手" },
    { "goOffBoard", "go", at(19, 0), 400, "横坐标超出范围（0～18）" },
    { "goPassAsText", "go", { { "pass", "yes" } }, 400, "停一手格式不对，应为 true" },
    { "xiangqiXY", "xiangqi", at(1, 2), 400, "这是象棋房间，请用 from、to 走子" },
    { "xiangqiPass", "xiangqi", { { "pass", true } }, 400, "象棋不能停一手" },
    { "xiangqiOffBoard", "xiangqi", from(81, 90), 400, "终点超出范围（0～89）" },
    { "xiangqiEmptyPoint", "xiangqi", from(40, 31), 409, "这里没有棋子" },
    { "xiangqiOpponentsPiece", "xiangqi", from(0, 9), 409, "只能走自己的棋子" },
    // The red chariot in its corner cannot jump its own horse.
    { "xiangqiNotARule", "xiangqi", from(81, 83), 409, "这步棋不合规则" },
};

INSTANTIATE_TEST_SUITE_P(Rooms, MoveShape, ::testing::ValuesIn(kShapeCases),
    [](const auto& info) { return info.param.name; });

TEST_F(RoomGames, UnknownGameAndWrongPageAreRefused)
{
    EXPECT_EQ(http.post("/api/rooms", { { "game", "chess" } }, alice).msg(),
        "棋类只能是 gomoku、go 或 xiangqi");
    const auto go = http.post("/api/rooms", { { "game", "go" } }, alice);
    ASSERT_TRUE(go.ok());
    const auto id = go.body["room"]["id"].get<std::string>();
    EXPECT_EQ(go.body["room"]["board"].size(), 361u);
    // The Gomoku page sends no game: a Go room says which game it is.
    const auto wrong = http.post("/api/rooms/join", { { "id", id } }, bob);
    EXPECT_EQ(wrong.status, 409);
    EXPECT_EQ(wrong.msg(), "这是围棋房间，请从围棋的联机对战加入");
    EXPECT_EQ(room(id)["state"], "open");
}

// Black takes a white stone in the corner (a ko); White may not take back at once, may not play
// where its stone has no liberty, and two passes count the board by area.
//    x 0 1 2 3
//  y0  . B W .
//  y1  B W . W      Black then plays (2,1) and takes the white stone on (1,1).
//  y2  . B W .
TEST_F(RoomGames, GoCapturesKoSuicideAndTheCount)
{
    const auto id = playing("go");
    const std::pair<json, const std::string*> script[] = {
        { at(1, 0), &alice },
        { at(2, 0), &bob },
        { at(0, 1), &alice },
        { at(1, 1), &bob },
        { at(1, 2), &alice },
        { at(3, 1), &bob },
        { at(10, 10), &alice },
        { at(2, 2), &bob },
        { at(2, 1), &alice },
    };
    for (const auto& [body, token] : script)
        ASSERT_TRUE(move(*token, id, body).ok()) << body.dump();
    auto r = room(id);
    EXPECT_EQ(r["board"][1 * 19 + 1], 0);
    EXPECT_EQ(r["captures"], json({ { "black", 1 }, { "white", 0 } }));
    EXPECT_EQ(r["lastMove"], 1 * 19 + 2);

    const std::pair<json, std::string> refusals[] = {
        { at(1, 1), "打劫：不能立即提回，请先在别处下一手" },
        { at(0, 0), "不能下在没有气的地方" },
        { at(1, 0), "这里已经有棋子了" },
    };
    for (const auto& [body, msg] : refusals) {
        const auto a = move(bob, id, body);
        EXPECT_EQ(a.status, 409) << body.dump();
        EXPECT_EQ(a.msg(), msg);
    }
    EXPECT_EQ(room(id), r);

    ASSERT_TRUE(move(bob, id, { { "pass", true } }).ok());
    EXPECT_EQ(room(id)["passes"], 1);
    const auto end = move(alice, id, { { "pass", true } });
    ASSERT_TRUE(end.ok());
    r = end.body["room"];
    EXPECT_EQ(r["state"], "done");
    EXPECT_EQ(r["reason"], "count");
    // Black: five stones and the two points only black borders; White: three stones.
    EXPECT_EQ(r["score"], json({ { "black", 7 }, { "white", 3 } }));
    EXPECT_EQ(r["winner"], 1);
    EXPECT_EQ(r["moves"], 11);
    EXPECT_EQ(move(bob, id, at(5, 5)).msg(), "这局已经结束了");
}

// Xiangqi positions are set as an administrator would write them: 90 points, row 0 at the top,
// "1"-"7" Red, "8"-"e" Black (general, advisor, elephant, horse, chariot, cannon, soldier).
std::string xiangqiBoard(std::initializer_list<std::pair<int, char>> pieces)
{
    std::string cells(90, '0');
    for (const auto& [index, piece] : pieces)
        cells[static_cast<std::size_t>(index)] = piece;
    return cells;
}

TEST_F(RoomGames, XiangqiMovesAreJudgedByItsRules)
{
    const auto id = playing("xiangqi");
    // The red cannon to the centre file; the answer says where it came from.
    const auto cannon = move(alice, id, from(70, 67));
    ASSERT_TRUE(cannon.ok()) << cannon.body.dump();
    EXPECT_EQ(cannon.body["room"]["board"][67], 6);
    EXPECT_EQ(cannon.body["room"]["lastFrom"], 70);
    EXPECT_EQ(cannon.body["room"]["lastMove"], 67);
    EXPECT_EQ(cannon.body["room"]["turn"], 2);
    EXPECT_EQ(move(alice, id, from(64, 55)).msg(), "还没轮到你");

    // A red horse stands between its general and a black chariot: it may not step aside.
    setBoard(id, xiangqiBoard({ { 3, '8' }, { 22, 'c' }, { 76, '4' }, { 85, '1' } }), 1);
    const auto pinned = move(alice, id, from(76, 59));
    EXPECT_EQ(pinned.status, 409);
    EXPECT_EQ(pinned.msg(), "不能走这步：走后己方的将（帅）会被将军");

    // Two red chariots: one holds row 1, the other closes row 0. Black has no move left.
    setBoard(id, xiangqiBoard({ { 4, '8' }, { 9, '5' }, { 26, '5' }, { 84, '1' } }), 1);
    const auto mate = move(alice, id, from(26, 8));
    ASSERT_TRUE(mate.ok()) << mate.body.dump();
    EXPECT_EQ(mate.body["room"]["state"], "done");
    EXPECT_EQ(mate.body["room"]["reason"], "mate");
    EXPECT_EQ(mate.body["room"]["winner"], 1);
}

TEST_F(RoomGames, EitherSideMayResignAndTheOtherWins)
{
    for (const auto* quitter : { &alice, &bob }) {
        const auto id = playing("gomoku");
        ASSERT_TRUE(move(alice, id, at(7, 7)).ok());
        const auto a = http.post("/api/rooms/resign", { { "id", id } }, *quitter);
        ASSERT_TRUE(a.ok()) << a.body.dump();
        EXPECT_EQ(a.body["room"]["state"], "done");
        EXPECT_EQ(a.body["room"]["reason"], "resign");
        EXPECT_EQ(a.body["room"]["winner"], quitter == &alice ? 2 : 1);
        EXPECT_EQ(
            http.post("/api/rooms/resign", { { "id", id } }, *quitter).msg(), "这局已经结束了");
    }
    EXPECT_EQ(server.scalar("SELECT wins FROM members WHERE acc = 'alice'"), 1);
    EXPECT_EQ(server.scalar("SELECT wins FROM members WHERE acc = 'bob'"), 1);

    const auto open = http.post("/api/rooms", { { "game", "go" } }, alice);
    const auto openId = open.body["room"]["id"].get<std::string>();
    EXPECT_EQ(http.post("/api/rooms/resign", { { "id", openId } }, alice).msg(), "对手还没加入");
    const auto id = playing("go");
    const auto carol = server.member("carol");
    EXPECT_EQ(room(id, carol)["state"], "playing"); // a third member may watch
    EXPECT_EQ(http.post("/api/rooms/resign", { { "id", id } }, carol).msg(), "你不在这个房间里");
    EXPECT_EQ(move(carol, id, at(3, 3)).msg(), "你不在这个房间里");
}

std::string statusOf(const json& online, const std::string& acc)
{
    for (const auto& m : online["list"]) {
        if (m.value("acc", "") == acc)
            return m.value("status", "");
    }
    return "absent";
}

// The server's clock is moved, not waited for: ten minutes without a move end the game
// against the side to move, whoever asks next.
TEST_F(RoomGames, AGameWithoutAMoveEndsOnTime)
{
    const auto first = playing("go");
    EXPECT_EQ(statusOf(http.get("/api/online", alice).body, "bob"), "对局中");
    server.advance(599);
    EXPECT_EQ(room(first)["state"], "playing");
    server.advance(1);
    http.get("/api/me", bob); // bob is still online, no longer playing
    auto r = room(first);
    EXPECT_EQ(r["state"], "done");
    EXPECT_EQ(r["reason"], "timeout");
    EXPECT_EQ(r["winner"], 2); // black (alice) was to move
    EXPECT_EQ(statusOf(http.get("/api/online", alice).body, "bob"), "在线");
    EXPECT_EQ(server.scalar("SELECT wins FROM members WHERE acc = 'bob'"), 1);

    // A move sent too late ends the game too, and its answer says so.
    const auto second = playing("xiangqi");
    ASSERT_TRUE(move(alice, second, from(70, 67)).ok());
    server.advance(600);
    const auto late = move(bob, second, from(19, 22));
    ASSERT_TRUE(late.ok()) << late.body.dump();
    EXPECT_EQ(late.body["room"]["reason"], "timeout");
    EXPECT_EQ(late.body["room"]["winner"], 1);
}

TEST_F(RoomGames, MineListsTheRoomsToComeBackTo)
{
    const auto waiting = http.post("/api/rooms", nullptr, alice).body["room"]["id"];
    server.advance(1);
    const auto game = playing("xiangqi");
    server.advance(1);
    const auto finished = playing("go");
    ASSERT_TRUE(http.post("/api/rooms/resign", { { "id", finished } }, bob).ok());
    const auto mine = http.get("/api/rooms/mine", alice);
    ASSERT_TRUE(mine.ok()) << mine.body.dump();
    ASSERT_EQ(mine.body["rooms"].size(), 2u);
    EXPECT_EQ(mine.body["rooms"][0]["id"], game);
    EXPECT_EQ(mine.body["rooms"][0]["game"], "xiangqi");
    EXPECT_EQ(mine.body["rooms"][1]["id"], waiting);
    const auto his = http.get("/api/rooms/mine", bob).body["rooms"];
    ASSERT_EQ(his.size(), 1u);
    EXPECT_EQ(his[0]["id"], game);
}

// Waits until the room's last request has reached the database (written from its own thread).
bool seenAt(TestServer& server, const std::string& id, std::int64_t at)
{
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (server.scalar("SELECT seen_at FROM rooms WHERE id = '" + id + "'") >= at)
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

TEST_F(RoomGames, ARoomLivesWhileItsMembersAskForIt)
{
    const auto carol = server.member("carol");
    const auto sweep = [&] { ASSERT_TRUE(http.post("/api/rooms", nullptr, carol).ok()); };
    const auto asked
        = http.post("/api/rooms", nullptr, alice).body["room"]["id"].get<std::string>();
    const auto left = http.post("/api/rooms", nullptr, alice).body["room"]["id"].get<std::string>();
    for (int i = 0; i < 4; ++i) {
        server.advance(10 * 60);
        ASSERT_EQ(room(asked)["state"], "open");
        ASSERT_TRUE(seenAt(server, asked, server.now()));
    }
    sweep();
    EXPECT_EQ(room(asked)["state"], "open");
    EXPECT_EQ(http.get("/api/rooms/state?id=" + left, alice).msg(), "房间不存在");
    server.advance(31 * 60);
    sweep();
    EXPECT_EQ(http.get("/api/rooms/state?id=" + asked, alice).msg(), "房间不存在");
}

TEST_F(RoomGames, UnfinishedRoomsPerMemberAreBounded)
{
    for (int i = 0; i < 3; ++i) {
        const auto id = http.post("/api/rooms", nullptr, alice).body["room"]["id"];
        ASSERT_TRUE(http.post("/api/rooms/join", { { "id", id } }, bob).ok());
    }
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(http.post("/api/rooms", nullptr, bob).ok());
    const auto carol = server.member("carol");
    const auto id = http.post("/api/rooms", nullptr, carol).body["room"]["id"];
    const auto a = http.post("/api/rooms/join", { { "id", id } }, bob);
    EXPECT_EQ(a.status, 409);
    EXPECT_EQ(a.msg(), "你已有 6 局对局未下完，先下完它们吧");
}

} // namespace
