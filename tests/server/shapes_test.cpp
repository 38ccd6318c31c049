// Every call the client makes answers {"ok": true} with the keys (and JSON types) it reads.
#include "testserver.h"

#include <server/roomrules.h>

#include <server/commands.h>
#include <server/reply.h>
#include <server/views.h>

#include <gtest/gtest.h>

#include <sstream>

using nlohmann::json;
using xwtest::TestServer;

namespace {

// The JSON types a key can be checked for; hasKind() maps each to the matching json test.
enum class Kind { String, Integer, Bool, Array, Object };

struct Key {
    std::string path; // "a.b"; "a[]" steps into the first element of a list
    Kind kind;
};

// One call and what its answer must hold. `body` is sent only with a POST, and an empty `keys`
// asks for nothing beyond an ok answer. `name` becomes part of the test's name, and the test also
// compares it with "seasonClaim" to prepare that case.
struct ShapeCase {
    std::string name;
    std::string method;
    std::string path;
    json body;
    std::vector<Key> keys;
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.method << ' ' << c.path; }

// Walks `path` one dotted part at a time and returns a pointer into `root`, so `root` must outlive
// the result. For "messages[].id" it takes the "messages" list, steps to its first element and
// then to "id". A missing key gives null, and so does an empty list, which means that a "[]" path
// also demands at least one entry.
const json* resolve(const json& root, const std::string& path)
{
    const json* node = &root;
    std::stringstream parts(path);
    std::string part;
    while (std::getline(parts, part, '.')) {
        const bool first = part.size() > 2 && part.substr(part.size() - 2) == "[]";
        if (first)
            part.resize(part.size() - 2);
        // [] on a const json must not be given a missing key, so the key is checked first.
        if (!node->is_object() || !node->contains(part))
            return nullptr;
        node = &(*node)[part];
        if (first) {
            if (!node->is_array() || node->empty())
                return nullptr;
            node = &(*node)[0];
        }
    }
    return node;
}

bool hasKind(const json& v, Kind kind)
{
    switch (kind) {
    case Kind::String:
        return v.is_string();
    case Kind::Integer:
        // A number written with a fraction, such as 5.0, is not an integer here.
        return v.is_number_integer();
    case Kind::Bool:
        return v.is_boolean();
    case Kind::Array:
        return v.is_array();
    case Kind::Object:
        return v.is_object();
    }
    return false;
}

const std::vector<Key> kAccount = {
    { "account.acc", Kind::String },
    { "account.account", Kind::String },
    { "account.nick", Kind::String },
    { "account.role", Kind::String },
    { "account.coin", Kind::Integer },
    { "account.fish", Kind::Integer },
    { "account.title", Kind::String },
};

const std::vector<Key> kRoom = {
    { "room.id", Kind::String },
    { "room.host", Kind::String },
    { "room.state", Kind::String },
    { "room.turn", Kind::Integer },
    { "room.winner", Kind::Integer },
    { "room.board", Kind::Array },
};

// Takes `a` by value, so the shared lists such as kAccount stay as they are.
std::vector<Key> plus(std::vector<Key> a, const std::vector<Key>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The server, both members and the room are shared by all tests of a suite, so what one case
// changes the later ones see. GoogleTest treats the TEST_P cases (Endpoints/Shapes) and the TEST_F
// tests (Shapes) as two suites and runs the set-up once for each, so the TEST_F tests get a new
// server that the table's cases have not touched.
class Shapes : public ::testing::TestWithParam<ShapeCase> {
public:
    static void SetUpTestSuite()
    {
        server = new TestServer;
        std::vector<std::string> seed { "--db", server->dbPath() };
        // Both commands work on the database file of the server that is already running. The code
        // added by the second is the one the "redeem" case spends.
        ASSERT_EQ(xw::seedDemoCommand(seed), 0);
        ASSERT_EQ(xw::addCodeCommand({ "--db", server->dbPath(), "SHAPE-CODE", "--coin", "5" }), 0);
        alice = new std::string(server->member("alice"));
        bob = new std::string(server->member("bob"));
        auto http = server->http();
        // Alice and Bob become friends, write to each other, and Alice signs up for the season.
        ASSERT_TRUE(http.post("/api/friends/request", { { "target", "bob" } }, *alice).ok());
        // The "friends" and "messages" cases look into the first element of a list, so there must
        // be a friend and a message before they run.
        ASSERT_TRUE(http.post("/api/friends/request", { { "target", "alice" } }, *bob).ok());
        ASSERT_TRUE(http.post("/api/messages", { { "to", "bob" }, { "text", "喵" } }, *alice).ok());
        // This signs up bob; alice's own sign-up is the "seasonSignup" case.
        ASSERT_TRUE(http.post("/api/season/signup", json::object(), *bob).ok());
        auto room = http.post("/api/rooms", json::object(), *alice);
        ASSERT_TRUE(room.ok());
        roomId = new std::string(room.body["room"]["id"].get<std::string>());
        // With bob seated the game is on and alice, who made the room, has the first move, which
        // the "roomMove" case plays.
        ASSERT_TRUE(http.post("/api/rooms/join", { { "id", *roomId } }, *bob).ok());
    }
    static void TearDownTestSuite()
    {
        delete server;
        delete alice;
        delete bob;
        delete roomId;
    }

    // Pointers, so that the objects are made in SetUpTestSuite() and destroyed in
    // TearDownTestSuite() instead of living as long as the program.
    static TestServer* server;
    static std::string* alice;
    static std::string* bob;
    static std::string* roomId;
};

TestServer* Shapes::server = nullptr;
std::string* Shapes::alice = nullptr;
std::string* Shapes::bob = nullptr;
std::string* Shapes::roomId = nullptr;

// Replaces the first "ROOM" only; a path without it comes back unchanged.
std::string substitute(std::string text, const std::string& roomId)
{
    const auto at = text.find("ROOM");
    if (at != std::string::npos)
        text.replace(at, 4, roomId);
    return text;
}

// Every case is sent as alice. The room's id is known only once the suite is set up, so the "ROOM"
// in a body or path is replaced here and not in the table.
TEST_P(Shapes, AnswersWithTheKeysTheClientReads)
{
    const auto& c = GetParam();
    auto http = server->http();
    json body = c.body;
    // Many cases have a null body, so the type is checked before the key.
    if (body.is_object() && body.contains("id") && body["id"] == "ROOM")
        body["id"] = *roomId;
    const auto path = substitute(c.path, *roomId);
    // This ends the season for the rest of the suite. The points go to an entry alice must already
    // have, so "seasonSignup" has to come before "seasonClaim" in the table.
    if (c.name == "seasonClaim") {
        // A reward is paid once the season has ended, for points won in it.
        server->exec("UPDATE season_entries SET points = 3 WHERE acc = 'alice'");
        server->exec("UPDATE seasons SET status = '已结束'");
    }
    const auto a = c.method == "GET" ? http.get(path, *alice) : http.post(path, body, *alice);
    ASSERT_TRUE(a.ok()) << c.method << ' ' << path << " -> " << a.status << ' ' << a.body.dump();
    for (const auto& key : c.keys) {
        const json* value = resolve(a.body, key.path);
        // Has to be an ASSERT: the next line dereferences the pointer.
        ASSERT_NE(value, nullptr) << key.path << " missing in " << a.body.dump();
        EXPECT_TRUE(hasKind(*value, key.kind)) << key.path << " has the wrong type: " << *value;
    }
}

// The order matters, as the cases share one server. "chat" precedes "sendChat", so the message it
// reads has to exist after the set-up, while "board" can read what "postBoard" wrote. The lists
// kAccount and kRoom are copied into the table during static initialisation, which follows the
// order of definition within a file, so they must stay above it.
const ShapeCase kCases[] = {
    { "health", "GET", "/api/health", nullptr, {} },
    { "me", "GET", "/api/me", nullptr, kAccount },
    { "login", "POST", "/api/login",
        { { "acc", "alice" }, { "pwd", "pw-alice" }, { "account", "alice" },
            { "password", "pw-alice" }, { "deviceFingerprint", "ios-unknown" } },
        plus({ { "token", Kind::String } }, kAccount) },
    { "chat", "GET", "/api/chat?limit=80", nullptr,
        { { "messages[].id", Kind::Integer }, { "messages[].time", Kind::String },
            { "messages[].nick", Kind::String }, { "messages[].acc", Kind::String },
            { "messages[].title", Kind::String }, { "messages[].text", Kind::String } } },
    { "sendChat", "POST", "/api/chat", { { "acc", "alice" }, { "text", "大家好" } }, {} },
    { "rankCoin", "GET", "/api/rank?by=coin", nullptr,
        { { "list[].acc", Kind::String }, { "list[].nick", Kind::String },
            { "list[].coin", Kind::Integer } } },
    { "rankWin", "GET", "/api/rank?by=win", nullptr, { { "list[].win", Kind::Integer } } },
    { "rankLevel", "GET", "/api/rank?by=level", nullptr, { { "list[].level", Kind::Integer } } },
    { "shop", "GET", "/api/shop", nullptr,
        { { "items[].id", Kind::String }, { "items[].name", Kind::String },
            { "items[].desc", Kind::String }, { "items[].price", Kind::Integer } } },
    { "buy", "POST", "/api/shop/buy", { { "acc", "alice" }, { "id", "yarn" } }, {} },
    { "postBoard", "POST", "/api/board", { { "acc", "alice" }, { "text", "留言" } }, {} },
    { "board", "GET", "/api/board", nullptr,
        { { "list[].acc", Kind::String }, { "list[].nick", Kind::String },
            { "list[].text", Kind::String } } },
    { "online", "GET", "/api/online", nullptr,
        { { "list[].acc", Kind::String }, { "list[].nick", Kind::String },
            { "list[].status", Kind::String } } },
    { "friends", "GET", "/api/friends", nullptr,
        { { "list[].acc", Kind::String }, { "list[].nick", Kind::String } } },
    { "friendRequest", "POST", "/api/friends/request", { { "acc", "alice" }, { "target", "mimi" } },
        {} },
    { "sendMessage", "POST", "/api/messages",
        { { "acc", "alice" }, { "to", "bob" }, { "with", "bob" }, { "text", "在吗" } }, {} },
    { "messages", "GET", "/api/messages?with=bob&acc=alice", nullptr,
        { { "messages[].from", Kind::String }, { "messages[].acc", Kind::String },
            { "messages[].text", Kind::String } } },
    { "season", "GET", "/api/season", nullptr,
        { { "name", Kind::String }, { "status", Kind::String }, { "signups", Kind::Integer },
            { "rank", Kind::String } } },
    { "seasonSignup", "POST", "/api/season/signup", { { "acc", "alice" } }, {} },
    { "seasonMe", "GET", "/api/season/me?acc=alice", nullptr,
        { { "signed", Kind::Bool }, { "points", Kind::Integer } } },
    { "seasonClaim", "POST", "/api/season/claim", { { "acc", "alice" } }, {} },
    { "pointsSignin", "POST", "/api/points/signin", { { "acc", "alice" } }, {} },
    { "points", "GET", "/api/points?acc=alice", nullptr,
        { { "fish", Kind::Integer }, { "signed", Kind::Bool } } },
    { "pointsExchange", "POST", "/api/points/exchange", { { "acc", "alice" }, { "amount", 10 } },
        {} },
    { "redeem", "POST", "/api/redeem", { { "acc", "alice" }, { "code", "SHAPE-CODE" } },
        { { "coin", Kind::Integer }, { "days", Kind::Integer } } },
    { "roomCreate", "POST", "/api/rooms", nullptr, kRoom },
    { "roomState", "GET", "/api/rooms/state?id=ROOM", nullptr, kRoom },
    { "roomMove", "POST", "/api/rooms/move", { { "id", "ROOM" }, { "x", 7 }, { "y", 7 } }, kRoom },
    { "roomJoin", "POST", "/api/rooms/join", { { "id", "ROOM" } }, kRoom },
    { "integrity", "GET", "/api/integrity", nullptr, { { "message", Kind::String } } },
};

INSTANTIATE_TEST_SUITE_P(Endpoints, Shapes, ::testing::ValuesIn(kCases),
    [](const auto& info) { return info.param.name; });

TEST_F(Shapes, RoomBoardHas225Integers)
{
    // The room is a Gomoku one, with 15 * 15 = 225 points in a single flat list.
    const auto a = server->http().get("/api/rooms/state?id=" + *roomId, *alice);
    ASSERT_TRUE(a.ok());
    const auto& board = a.body["room"]["board"];
    ASSERT_EQ(board.size(), 225u);
    for (const auto& cell : board)
        EXPECT_TRUE(cell.is_number_integer());
}

// The room answer is written by hand for speed; it must be the very text the general
// envelope writes.
TEST(RoomAnswer, IsTheTextOfTheGeneralEnvelope)
{
    // Each room below starts as a copy of an earlier one and changes a few fields, so together
    // they cover an open, a running and a finished game, and all three kinds of game.
    xw::Room open;
    open.id = "12345678";
    open.host = "alice";
    xw::roomrules::setUp(open);
    xw::Room playing = open;
    playing.guest = "bob";
    playing.state = xw::RoomState::Playing;
    playing.turn = 2;
    // The first, middle and last points of the board: 112 is 7 * 15 + 7.
    playing.board[0] = 1;
    playing.board[112] = 2;
    playing.board[224] = 1;
    playing.moves = 3;
    playing.lastMove = 224;
    xw::Room done = playing;
    done.state = xw::RoomState::Done;
    done.winner = 2;
    done.reason = "resign";
    xw::Room oddNames = open;
    // A quote, a backslash, a control character and characters outside ASCII check that both
    // writers escape alike. The byte 0xff on the next line never occurs in UTF-8, so they must
    // also agree on a name that is not valid text.
    oddNames.host = "a\"b\\c\u0001猫🐱";
    oddNames.guest = std::string("bad\xff byte");
    xw::Room go = playing;
    go.game = xw::RoomGame::Go;
    // The copy still has the Gomoku board, so the room is set up again once its game has changed.
    xw::roomrules::setUp(go);
    go.passes = 1;
    go.blackCaptures = 3;
    xw::Room counted = go;
    counted.state = xw::RoomState::Done;
    counted.reason = "count";
    // 185 + 176 = 361, every point of a 19 by 19 board.
    counted.blackScore = 185;
    counted.whiteScore = 176;
    counted.winner = 1;
    xw::Room xiangqi = playing;
    xiangqi.game = xw::RoomGame::Xiangqi;
    xw::roomrules::setUp(xiangqi);
    // With nine points to a row, 64 and 67 are columns 1 and 4 of row 7.
    xiangqi.lastFrom = 64;
    xiangqi.lastMove = 67;
    // The texts are compared, not parsed values, so a different key order or spacing fails as
    // well.
    for (const auto* room : { &open, &playing, &done, &oddNames, &go, &counted, &xiangqi })
        EXPECT_EQ(xw::views::roomAnswer(*room),
            xw::Reply::ok({ { "room", xw::views::room(*room) } }).text());
}

TEST_F(Shapes, AdminLogListsEntriesForAnAdmin)
{
    const auto admin = server->member("boss", true);
    const auto a = server->http().get("/api/admin/logs?limit=40", admin);
    ASSERT_TRUE(a.ok()) << a.body.dump();
    // Stops here on an empty list, as the loop reads its first entry.
    ASSERT_FALSE(a.body["list"].empty());
    for (const char* key : { "time", "acc", "text", "action" })
        EXPECT_TRUE(a.body["list"][0][key].is_string()) << key;
}

TEST_F(Shapes, UnknownPathAnswersInTheEnvelope)
{
    // Sent with a valid token, so the refusal is about the path and not about who asks.
    const auto a = server->http().get("/api/nothing-here", *alice);
    EXPECT_EQ(a.status, 404);
    EXPECT_FALSE(a.ok());
    EXPECT_EQ(a.msg(), "没有这个接口");
}

} // namespace
