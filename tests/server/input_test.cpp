// Hostile and malformed input gets a clear Chinese refusal and writes nothing; texts that pass
// are stored and returned byte for byte.
#include "testserver.h"

#include <server/input.h>

#include <gtest/gtest.h>

using nlohmann::json;
using xwtest::TestServer;

namespace {

// The count is of copies, not bytes: repeat("猫", 200) is 200 characters but 600 bytes. Zero or
// less gives an empty string.
std::string repeat(const std::string& piece, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += piece;
    return out;
}

// RawBody, ChatText and Query inherit the static set-up, so gtest gives each suite a fresh server
// through the same two pointers, one suite after another. Within a suite the server and its rows
// outlast each test, so a test must not assume an empty chat.
class Input : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        server = new TestServer;
        // The server must exist first, since it creates the member. What is kept is the token that
        // the tests pass with their calls; bob needs none, being just a receiver.
        alice = new std::string(server->member("alice"));
        server->addMember("bob");
    }
    static void TearDownTestSuite()
    {
        delete server;
        delete alice;
    }
    // Reads the table directly, so a row written in spite of a refusal still shows.
    std::int64_t chatRows() const { return server->scalar("SELECT COUNT(*) FROM chat"); }
    static TestServer* server;
    static std::string* alice;
};

TestServer* Input::server = nullptr;
std::string* Input::alice = nullptr;

struct RawCase {
    std::string name;
    std::string body;
    int status;
    std::string msg;
};

// gtest finds this by the argument's type, so it must stay in the type's namespace. Printing the
// name keeps bodies of up to 64 KiB out of the test output.
void PrintTo(const RawCase& c, std::ostream* os) { *os << c.name; }

class RawBody : public Input, public ::testing::WithParamInterface<RawCase> { };

TEST_P(RawBody, IsRefusedInTheEnvelope)
{
    const auto& c = GetParam();
    const auto before = chatRows();
    // postRaw takes the body as text, which lets broken JSON reach the server; post takes a json
    // value and could not express these cases.
    const auto a = server->http().postRaw("/api/chat", c.body, *alice);
    EXPECT_EQ(a.status, c.status);
    // Stops the test here, because looking up a key in a const json that is not an object throws.
    ASSERT_TRUE(a.body.is_object()) << "the answer must be the JSON envelope";
    EXPECT_EQ(a.body["ok"], false);
    EXPECT_EQ(a.msg(), c.msg);
    EXPECT_EQ(chatRows(), before);
}

// The 5000 brackets are balanced, so deepNesting is well-formed and fails for its depth alone. The
// tooLarge body is 65536 letters plus 12 bytes of JSON around them, just over 64 KiB. In
// invalidUtf8 the bad bytes are sent raw, while loneSurrogate is plain ASCII holding a JSON
// escape.
const RawCase kRawCases[] = {
    { "truncated", "{\"text\": \"hi\"", 400, "请求内容不是有效的 JSON" },
    { "notJson", "text=hi", 400, "请求内容不是有效的 JSON" },
    { "array", "[\"hi\"]", 400, "请求内容必须是 JSON 对象" },
    { "string", "\"hi\"", 400, "请求内容必须是 JSON 对象" },
    { "null", "null", 400, "请求内容必须是 JSON 对象" },
    { "invalidUtf8", "{\"text\": \"\xff\xfe\"}", 400, "请求内容不是有效的 JSON" },
    { "loneSurrogate", "{\"text\": \"\\ud800\"}", 400, "请求内容不是有效的 JSON" },
    { "deepNesting", "{\"text\": \"hi\", \"x\": " + repeat("[", 5000) + repeat("]", 5000) + "}",
        400, "请求内容嵌套太深" },
    { "tooLarge", "{\"text\": \"" + std::string(64 * 1024, 'a') + "\"}", 413,
        "请求内容太大（最多 64 KiB）" },
};

// The case name becomes part of the test's name, so it must be unique in its table and hold
// letters, digits or underscores only.
INSTANTIATE_TEST_SUITE_P(Bodies, RawBody, ::testing::ValuesIn(kRawCases),
    [](const auto& info) { return info.param.name; });

struct TextCase {
    std::string name;
    // A json value rather than a string, so that a number, an object or null can be posted as the
    // text too.
    json text;
    std::string msg; // empty: accepted
    std::string stored; // what is read back when accepted
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class ChatText : public Input, public ::testing::WithParamInterface<TextCase> { };

TEST_P(ChatText, IsCheckedForTypeAndLength)
{
    const auto& c = GetParam();
    auto http = server->http();
    const auto before = chatRows();
    const auto a = http.post("/api/chat", { { "text", c.text } }, *alice);
    if (!c.msg.empty()) {
        EXPECT_EQ(a.status, 400);
        EXPECT_EQ(a.msg(), c.msg);
        EXPECT_EQ(chatRows(), before);
        return;
    }
    ASSERT_TRUE(a.ok()) << a.body.dump();
    // Rows of earlier cases are still there, so limit=1 picks out the one just posted. The list is
    // copied because the answer it comes from is gone after this statement.
    const auto list = http.get("/api/chat?limit=1", *alice).body["messages"];
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["text"], c.stored);
}

// Must stay above kTextCases, which copies it while the file's globals are initialised in order.
const std::string kStacked = "内容含有叠加过多的字符（每个字最多 8 个码位）";

// The limit counts visible characters: a family is 7 code points, so 200 of them are 1400 and
// still pass. The separate cap of eight is met by e with 7 marks and broken by e with 8. The
// 1600-point case equals 200 × 8, so a cap on the total alone would let it through. nulCharacter
// gives its length, as the string would otherwise end at the NUL.
const TextCase kTextCases[] = {
    { "plain", "你好，星湾", "", "你好，星湾" },
    { "trimmed", "  喵  \t", "", "喵" },
    { "twoHundredHan", repeat("猫", 200), "", repeat("猫", 200) },
    { "twoHundredEmoji", repeat("😺", 200), "", repeat("😺", 200) },
    { "sqlLooking", "'; DROP TABLE members; --", "", "'; DROP TABLE members; --" },
    { "markup", "<script>alert(1)</script>", "", "<script>alert(1)</script>" },
    { "tooLong", repeat("猫", 201), "内容不能超过 200 个字", "" },
    // Counted as the client's counter counts: one character per flag, family or marked letter.
    { "twoHundredFlags", repeat("🇨🇳", 200), "", repeat("🇨🇳", 200) },
    { "twoHundredFamilies", repeat("👨\u200D👩\u200D👧\u200D👦", 200), "",
        repeat("👨\u200D👩\u200D👧\u200D👦", 200) },
    { "twoHundredSkinTones", repeat("👍🏽", 200), "", repeat("👍🏽", 200) },
    { "twoHundredMarkedLetters", repeat("e\u0301", 200), "", repeat("e\u0301", 200) },
    { "twoHundredOneFlags", repeat("🇨🇳", 201), "内容不能超过 200 个字", "" },
    // Every character is held to eight code points, however short the text.
    { "stackedMarks", "a" + repeat("\u0301", 2000), kStacked, "" },
    { "oneCharacterOfSixteenHundredPoints", "e" + repeat("\u0301", 1599), kStacked, "" },
    { "eightPointsInOneCharacter", "e" + repeat("\u0301", 7), "", "e" + repeat("\u0301", 7) },
    { "ninePointsInOneCharacter", "喵e" + repeat("\u0301", 8), kStacked, "" },
    { "emptyText", "", "内容不能为空", "" },
    { "spacesOnly", "   ", "内容不能为空", "" },
    { "ideographicSpaces", "\u3000\u3000", "内容不能为空", "" },
    { "lineBreak", "a\nb", "内容不能含有换行或控制字符", "" },
    { "nulCharacter", std::string("a\0b", 3), "内容不能含有换行或控制字符", "" },
    { "lineSeparator", "a\u2028b", "内容不能含有换行或控制字符", "" },
    { "paragraphSeparator", "a\u2029b", "内容不能含有换行或控制字符", "" },
    { "rightToLeftOverride", "abc\u202Egpj.exe", "内容不能含有换行或控制字符", "" },
    { "isolate", "\u2066x\u2069", "内容不能含有换行或控制字符", "" },
    { "zeroWidthOnly", "\u200B\u200D\uFEFF", "内容不能为空", "" },
    { "hangulFillerOnly", "\u3164 \u3164", "内容不能为空", "" },
    { "zeroWidthJoinerInEmoji", "👩\u200D💻", "", "👩\u200D💻" },
    { "number", 42, "内容格式不对，应为文本", "" },
    { "object", json { { "a", 1 } }, "内容格式不对，应为文本", "" },
    { "missing", nullptr, "内容不能为空", "" },
};

INSTANTIATE_TEST_SUITE_P(Texts, ChatText, ::testing::ValuesIn(kTextCases),
    [](const auto& info) { return info.param.name; });

struct QueryCase {
    std::string name;
    std::string path;
    std::string msg;
};

void PrintTo(const QueryCase& c, std::ostream* os) { *os << c.path; }

class Query : public Input, public ::testing::WithParamInterface<QueryCase> { };

TEST_P(Query, IsRefusedWithAClearMessage)
{
    const auto a = server->http().get(GetParam().path, *alice);
    EXPECT_EQ(a.status, 400);
    EXPECT_EQ(a.msg(), GetParam().msg);
}

// Paths are already percent-encoded: the first decodes to coin' OR 1=1, and %FF to a byte that
// UTF-8 does not allow. limitHuge has 20 digits, more than 64 bits hold, and must still be
// reported as out of range, not as a bad format.
const QueryCase kQueryCases[] = {
    { "rankInjection", "/api/rank?by=coin%27%20OR%201=1", "排行方式只能是 coin、win 或 level" },
    { "rankMissing", "/api/rank", "排行方式只能是 coin、win 或 level" },
    { "limitText", "/api/chat?limit=abc", "limit格式不对，应为整数" },
    { "limitZero", "/api/chat?limit=0", "limit超出范围（1～200）" },
    { "limitHuge", "/api/chat?limit=99999999999999999999", "limit超出范围（1～200）" },
    { "partnerBadBytes", "/api/messages?with=%FF", "对方账号含有无效字符" },
    { "partnerEmpty", "/api/messages?with=", "对方账号不能为空" },
    { "partnerSelf", "/api/messages?with=alice", "不能和自己私信" },
};

INSTANTIATE_TEST_SUITE_P(Queries, Query, ::testing::ValuesIn(kQueryCases),
    [](const auto& info) { return info.param.name; });

TEST_F(Input, ChatKeepsIdsInOrderWithATimeText)
{
    auto http = server->http();
    for (const char* text : { "一", "二", "三" })
        ASSERT_TRUE(http.post("/api/chat", { { "text", text } }, *alice).ok());
    // Of the three posts the newest two come back, oldest first.
    const auto list = http.get("/api/chat?limit=2", *alice).body["messages"];
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["text"], "二");
    EXPECT_EQ(list[1]["text"], "三");
    EXPECT_LT(list[0]["id"].get<std::int64_t>(), list[1]["id"].get<std::int64_t>());
    const auto time = list[1]["time"].get<std::string>();
    // The size is asserted before index 2 is read; the expected shape is like 09:41.
    ASSERT_EQ(time.size(), 5u);
    EXPECT_EQ(time[2], ':');
}

TEST_F(Input, SocialRefusals)
{
    auto http = server->http();
    const auto post
        = [&](const char* path, json body) { return http.post(path, body, *alice).msg(); };
    EXPECT_EQ(post("/api/board", { { "text", repeat("字", 201) } }), "内容不能超过 200 个字");
    EXPECT_EQ(post("/api/friends/request", { { "target", "alice" } }), "不能添加自己为好友");
    EXPECT_EQ(post("/api/friends/request", { { "target", "ghost" } }), "没有这个账号");
    EXPECT_EQ(post("/api/friends/request", { { "target", 5 } }), "对方账号格式不对，应为文本");
    EXPECT_EQ(post("/api/friends/request", { { "target", repeat("a", 33) } }),
        "对方账号不能超过 32 个字");
    // Both fields name the receiver, so they must agree. The mismatch is what gets reported,
    // although carl was not added as a member.
    EXPECT_EQ(post("/api/messages", { { "to", "bob" }, { "with", "carl" }, { "text", "x" } }),
        "收信人前后不一致");
    EXPECT_EQ(post("/api/messages", { { "to", "alice" }, { "text", "x" } }), "不能给自己发私信");
    EXPECT_EQ(post("/api/messages", { { "to", "bob" }, { "text", "" } }), "内容不能为空");
    // Absolute counts, unlike chatRows: they rely on no earlier test of this suite having stored
    // friends or messages. FriendsNeedBothSides does make friends, and gtest runs it later by
    // default, in order of definition.
    EXPECT_EQ(server->scalar("SELECT COUNT(*) FROM friends"), 0);
    EXPECT_EQ(server->scalar("SELECT COUNT(*) FROM direct_messages"), 0);
}

TEST_F(Input, FriendsNeedBothSides)
{
    auto http = server->http();
    const auto carol = server->member("carol");
    ASSERT_TRUE(http.post("/api/friends/request", { { "target", "carol" } }, *alice).ok());
    EXPECT_EQ(http.post("/api/friends/request", { { "target", "carol" } }, *alice).msg(),
        "已经发过好友申请了，请等对方同意");
    // A pending request is not yet a friendship: alice's list stays empty while carol sees the
    // request.
    EXPECT_TRUE(http.get("/api/friends", *alice).body["list"].empty());
    EXPECT_EQ(http.get("/api/friends", carol).body["requests"][0]["acc"], "alice");
    // Carol's own request towards alice counts as her consent, so it completes the friendship
    // without a separate call to accept.
    const auto a = http.post("/api/friends/request", { { "target", "alice" } }, carol);
    ASSERT_TRUE(a.ok());
    EXPECT_EQ(a.body["accepted"], true);
    EXPECT_EQ(http.get("/api/friends", *alice).body["list"][0]["acc"], "carol");
    EXPECT_EQ(http.get("/api/friends", carol).body["list"][0]["acc"], "alice");
    EXPECT_EQ(http.post("/api/friends/request", { { "target", "alice" } }, carol).msg(),
        "你们已经是好友了");
}

struct Utf8Case {
    std::string name;
    std::string bytes;
    // No value means malformed bytes, which keeps them apart from a valid text of length 0.
    std::optional<std::size_t> length;
};

void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }

// Calls the function directly, so it needs neither the Input fixture nor a server.
class Utf8 : public ::testing::TestWithParam<Utf8Case> { };

TEST_P(Utf8, CountsCharactersOrRejectsMalformedBytes)
{
    EXPECT_EQ(xw::input::utf8Length(GetParam().bytes), GetParam().length);
}

// utf8Length counts code points, not the visible characters of the chat limit: the heart and its
// selector make 2. The rejected bytes are a slash stretched to two bytes, the surrogate U+D800,
// and U+110000, one past the last code point; truncatedHan is 星 without its third byte.
const Utf8Case kUtf8Cases[] = {
    { "ascii", "abc", 3 },
    { "han", "星湾", 2 },
    { "emojiWithSelector", "❤️", 2 },
    { "astral", "😺", 1 },
    { "loneContinuation", "\x80", std::nullopt },
    { "truncatedHan", "\xE6\x98", std::nullopt },
    { "overlongSlash", "\xC0\xAF", std::nullopt },
    { "surrogate", "\xED\xA0\x80", std::nullopt },
    { "beyondUnicode", "\xF4\x90\x80\x80", std::nullopt },
};

INSTANTIATE_TEST_SUITE_P(
    Bytes, Utf8, ::testing::ValuesIn(kUtf8Cases), [](const auto& info) { return info.param.name; });

} // namespace
