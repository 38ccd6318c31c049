// Identity comes from the bearer token only: no token, a stale token, another member's name in
// "acc" and non-admins are all refused, and refused calls write nothing.
#include "testserver.h"

#include <server/commands.h>

#include <gtest/gtest.h>

#include <sstream>

using nlohmann::json;
using xwtest::TestServer;

namespace {

// One request of the tables below. The path carries the query string; the body matters only when
// the method is not GET.
struct Call {
    std::string method;
    std::string path;
    json body;
};

// Lets GoogleTest name a failing case as "POST /api/chat" instead of dumping the bytes of the
// struct.
void PrintTo(const Call& c, std::ostream* os) { *os << c.method << ' ' << c.path; }

xwtest::Answer send(xwtest::Http& http, const Call& c, const std::string& token)
{
    // Anything but "GET" is sent as a POST, so a table entry with another method would need a
    // branch here.
    return c.method == "GET" ? http.get(c.path, token) : http.post(c.path, c.body, token);
}

// Rows that any accepted write would add.
std::int64_t writtenRows(const TestServer& server)
{
    // Ten row counts added into one number. Comparing it before and after a call shows that
    // nothing was added, without having to know which table the call would write to. A new table
    // that member calls write to belongs in this sum.
    return server.scalar("SELECT (SELECT COUNT(*) FROM ledger) + (SELECT COUNT(*) FROM chat) + "
                         "(SELECT COUNT(*) FROM board) + (SELECT COUNT(*) FROM direct_messages) + "
                         "(SELECT COUNT(*) FROM friends) + (SELECT COUNT(*) FROM season_entries) + "
                         "(SELECT COUNT(*) FROM redemptions) + (SELECT COUNT(*) FROM rooms) + "
                         "(SELECT COUNT(*) FROM inventory) + (SELECT COUNT(*) FROM admin_log)");
}

// The server and the two tokens are static and shared by the tests of a suite. GoogleTest runs
// SetUpTestSuite and TearDownTestSuite again for each suite derived from this fixture, so every
// such suite starts with a new server. Within a suite, rows written by one test are still there
// for the next, which is why the tests compare counts before and after instead of expecting fixed
// totals.
class Auth : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        server = new TestServer;
        // The commands work on the same database file as the server, which gives the calls below
        // members such as mimi and a code to redeem.
        ASSERT_EQ(xw::seedDemoCommand({ "--db", server->dbPath() }), 0);
        ASSERT_EQ(xw::addCodeCommand({ "--db", server->dbPath(), "AUTH-CODE", "--coin", "5" }), 0);
        // member() adds the account and returns a bearer token for it, so alice and bob hold
        // tokens here, not names.
        alice = new std::string(server->member("alice"));
        bob = new std::string(server->member("bob"));
    }
    static void TearDownTestSuite()
    {
        // The pointers are left as they are; the setup of the next suite overwrites them before a
        // test uses them.
        delete server;
        delete alice;
        delete bob;
    }
    static TestServer* server;
    static std::string* alice;
    static std::string* bob;
};

TestServer* Auth::server = nullptr;
std::string* Auth::alice = nullptr;
std::string* Auth::bob = nullptr;

// Every call that needs a member.
const Call kMemberCalls[] = {
    { "GET", "/api/me", nullptr },
    { "GET", "/api/chat?limit=80", nullptr },
    { "POST", "/api/chat", { { "text", "hi" } } },
    { "POST", "/api/shop/buy", { { "id", "yarn" } } },
    { "GET", "/api/board", nullptr },
    { "POST", "/api/board", { { "text", "hi" } } },
    { "GET", "/api/online", nullptr },
    { "GET", "/api/friends", nullptr },
    { "POST", "/api/friends/request", { { "target", "mimi" } } },
    { "GET", "/api/messages?with=mimi", nullptr },
    { "POST", "/api/messages", { { "to", "mimi" }, { "text", "hi" } } },
    { "GET", "/api/season/me", nullptr },
    { "POST", "/api/season/signup", json::object() },
    { "POST", "/api/season/claim", json::object() },
    { "GET", "/api/points", nullptr },
    { "POST", "/api/points/signin", json::object() },
    { "POST", "/api/points/exchange", { { "amount", 10 } } },
    { "POST", "/api/redeem", { { "code", "AUTH-CODE" } } },
    { "POST", "/api/rooms", nullptr },
    { "POST", "/api/rooms/join", { { "id", "12345678" } } },
    { "GET", "/api/rooms/state?id=12345678", nullptr },
    { "POST", "/api/rooms/move", { { "id", "12345678" }, { "x", 1 }, { "y", 1 } } },
    { "GET", "/api/admin/logs?limit=40", nullptr },
};

// Runs once per entry of kMemberCalls, on the server shared by that suite.
class NeedsMember : public Auth, public ::testing::WithParamInterface<Call> { };

TEST_P(NeedsMember, RefusesWithoutAValidToken)
{
    auto http = server->http();
    const auto before = writtenRows(*server);
    // An empty token and two strings that no login handed out. They must be indistinguishable to
    // the caller: same status, same message.
    for (const std::string token : { "", "not-a-token", "Zm9vYmFy" }) {
        const auto a = send(http, GetParam(), token);
        // Some entries name a room this fixture never opens. Expecting 401 for them as well means
        // the token is checked before the room is looked up.
        EXPECT_EQ(a.status, 401) << "token '" << token << "'";
        EXPECT_FALSE(a.ok());
        EXPECT_EQ(a.msg(), "请先登录");
    }
    // Counted once after the three attempts, so a row written by any of them is noticed.
    EXPECT_EQ(writtenRows(*server), before);
}

INSTANTIATE_TEST_SUITE_P(Calls, NeedsMember, ::testing::ValuesIn(kMemberCalls));

// Every call whose request names the member, with Bob's name sent under Alice's token.
const Call kClaimingCalls[] = {
    { "POST", "/api/chat", { { "acc", "bob" }, { "text", "hi" } } },
    { "POST", "/api/shop/buy", { { "acc", "bob" }, { "id", "yarn" } } },
    { "POST", "/api/board", { { "acc", "bob" }, { "text", "hi" } } },
    { "POST", "/api/friends/request", { { "acc", "bob" }, { "target", "mimi" } } },
    { "GET", "/api/messages?with=mimi&acc=bob", nullptr },
    { "POST", "/api/messages", { { "acc", "bob" }, { "to", "mimi" }, { "text", "hi" } } },
    { "GET", "/api/season/me?acc=bob", nullptr },
    { "POST", "/api/season/signup", { { "acc", "bob" } } },
    { "POST", "/api/season/claim", { { "acc", "bob" } } },
    { "GET", "/api/points?acc=bob", nullptr },
    { "POST", "/api/points/signin", { { "acc", "bob" } } },
    { "POST", "/api/points/exchange", { { "acc", "bob" }, { "amount", 10 } } },
    { "POST", "/api/redeem", { { "acc", "bob" }, { "code", "AUTH-CODE" } } },
};

// Runs once per entry of kClaimingCalls, where "acc" stands in the query for GET and in the body
// for POST.
class ClaimsAccount : public Auth, public ::testing::WithParamInterface<Call> { };

TEST_P(ClaimsAccount, RefusesAnotherMembersName)
{
    auto http = server->http();
    const auto before = writtenRows(*server);
    const auto a = send(http, GetParam(), *alice);
    // 403 and not 401: the token is valid, but the name sent with it belongs to someone else. The
    // server must refuse instead of quietly acting for either of the two.
    EXPECT_EQ(a.status, 403);
    EXPECT_EQ(a.msg(), "账号与当前登录身份不一致，请重新登录");
    EXPECT_EQ(writtenRows(*server), before);
}

// The counterpart of the refusal: the same calls with the caller's own name, and then with an
// empty one, must get past the identity check.
TEST_P(ClaimsAccount, AcceptsTheOwnOrAnEmptyName)
{
    auto http = server->http();
    for (const std::string name : { "alice", "" }) {
        // A copy, because the parameter is const and the name is replaced anew in each pass.
        auto call = GetParam();
        const auto at = call.path.find("acc=bob");
        // "acc=bob" is seven characters long. "/api/points?acc=bob" becomes
        // "/api/points?acc=alice" and then "/api/points?acc="; calls without a query get the name
        // in the body.
        if (at != std::string::npos)
            call.path.replace(at, 7, "acc=" + name);
        else
            call.body["acc"] = name;
        const auto a = send(http, call, *alice);
        // Only the identity errors are ruled out. The call may still fail for another reason, for
        // example because the second pass repeats a sign-up or redeems the same code again.
        EXPECT_NE(a.status, 403) << name << ": " << a.body.dump();
        EXPECT_NE(a.status, 401);
    }
}

INSTANTIATE_TEST_SUITE_P(Calls, ClaimsAccount, ::testing::ValuesIn(kClaimingCalls));

TEST_F(Auth, AdminLogIsForAdminsOnly)
{
    auto http = server->http();
    const auto refused = http.get("/api/admin/logs?limit=40", *alice);
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.msg(), "只有管理员可以查看操作日志");
    // The second argument makes the new member an administrator, the one difference from alice
    // that this test relies on.
    const auto admin = server->member("root", true);
    const auto a = http.get("/api/admin/logs?limit=40", admin);
    ASSERT_TRUE(a.ok());
    // The list may be shorter than the limit, depending on what was logged before, but never
    // longer.
    EXPECT_LE(a.body["list"].size(), 40u);
}

TEST_F(Auth, DirectMessagesStayBetweenTheirTwoMembers)
{
    auto http = server->http();
    ASSERT_TRUE(http.post("/api/messages", { { "to", "bob" }, { "text", "秘密" } }, *alice).ok());
    const auto carol = server->member("carol");
    // Carol asking for "bob" gets her own conversation with Bob, which is empty.
    const auto a = http.get("/api/messages?with=bob", carol);
    ASSERT_TRUE(a.ok());
    EXPECT_TRUE(a.body["messages"].empty());
    const auto b = http.get("/api/messages?with=alice", *bob);
    ASSERT_TRUE(b.ok());
    // Exactly one message holds only as long as no other test of this suite writes between alice
    // and bob on the shared server.
    ASSERT_EQ(b.body["messages"].size(), 1u);
    EXPECT_EQ(b.body["messages"][0]["text"], "秘密");
    EXPECT_EQ(b.body["messages"][0]["from"], "alice");
}

TEST_F(Auth, TokensAndPasswordsAreStoredOnlyAsHashes)
{
    const auto token = server->login("alice");
    // The token the client received must not be found in the column as it is; the next check makes
    // sure that alice does have sessions, so the zero is not due to an empty table.
    EXPECT_EQ(
        server->scalar("SELECT COUNT(*) FROM sessions WHERE token_hash = '" + token + "'"), 0);
    EXPECT_GE(server->scalar("SELECT COUNT(*) FROM sessions WHERE acc = 'alice'"), 1);
    // Counts the exceptions, so one member stored in another format is enough to fail. This covers
    // the demo members as well.
    EXPECT_EQ(
        server->scalar("SELECT COUNT(*) FROM members WHERE pw_hash NOT LIKE '$argon2id$%'"), 0);
    // "pw-alice" is alice's password in these tests; it must not turn up even as a part of the
    // stored value.
    EXPECT_EQ(server->scalar("SELECT COUNT(*) FROM members WHERE pw_hash LIKE '%pw-alice%'"), 0);
    EXPECT_EQ(token.size(), 43u); // 256 bits in URL-safe base64
}

TEST_F(Auth, TokensEndAfterThirtyDays)
{
    auto http = server->http();
    const auto token = server->login("bob");
    // One day before the limit the token still works. That use does not extend it: two days later,
    // on day 31 after the login, it is refused.
    server->advance(29 * 86400);
    EXPECT_TRUE(http.get("/api/me", token).ok());
    server->advance(2 * 86400);
    EXPECT_EQ(http.get("/api/me", token).msg(), "请先登录");
    // The clock is shared by the suite, so it is put back by 29 + 2 = 31 days. Otherwise the
    // tokens from the suite setup would be out of date for the tests that follow.
    server->advance(-31 * 86400);
}

// A reset has to end the sessions opened with the old password, not just change what the next
// login accepts.
TEST_F(Auth, NewPasswordEndsOldSessions)
{
    auto http = server->http();
    // A member of its own, because the reset would otherwise invalidate the shared tokens of alice
    // or bob.
    server->addMember("dave");
    const auto token = server->login("dave");
    // The command reads the password from the stream it is given. The login below works without
    // the line break, so the break is not part of the password.
    std::istringstream pw("another-password\n");
    ASSERT_EQ(xw::addMemberCommand({ "--db", server->dbPath(), "dave", "--reset" }, pw), 0);
    EXPECT_EQ(http.get("/api/me", token).msg(), "请先登录");
    const auto a = http.post("/api/login", { { "acc", "dave" }, { "pwd", "another-password" } });
    EXPECT_TRUE(a.ok()) << a.body.dump();
}

// A login body with the exact status and message it must produce; the name also becomes part of
// the test name.
struct LoginCase {
    std::string name;
    json body;
    int status;
    std::string msg;
};

void PrintTo(const LoginCase& c, std::ostream* os) { *os << c.name; }

// Bob's real password is "pw-bob". Bodies that use it correctly must therefore be refused for the
// other field they get wrong.
class LoginRefusal : public Auth, public ::testing::WithParamInterface<LoginCase> { };

TEST_P(LoginRefusal, AnswersWithAClearMessage)
{
    const auto& c = GetParam();
    const auto a = server->http().post("/api/login", c.body);
    EXPECT_EQ(a.status, c.status);
    EXPECT_FALSE(a.ok());
    EXPECT_EQ(a.msg(), c.msg);
    // Checked separately from the status, so that a refusal can never hand out a session by
    // mistake.
    EXPECT_FALSE(a.body.contains("token"));
}

// A wrong password and an unknown account give the same 401 and the same text, so the answer does
// not tell which names exist. A malformed body gets 400. 129 characters is the first length above
// the limit of 128.
const LoginCase kLoginCases[] = {
    { "wrongPassword", { { "acc", "bob" }, { "pwd", "nope" } }, 401, "账号或密码错误" },
    { "unknownAccount", { { "acc", "nobody" }, { "pwd", "pw-nobody" } }, 401, "账号或密码错误" },
    { "noAccount", { { "pwd", "x" } }, 400, "账号不能为空" },
    { "noPassword", { { "acc", "bob" } }, 400, "密码不能为空" },
    { "emptyPassword", { { "acc", "bob" }, { "pwd", "" } }, 400, "密码不能为空" },
    { "numberPassword", { { "acc", "bob" }, { "pwd", 123456 } }, 400, "密码格式不对，应为文本" },
    { "twoAccounts", { { "acc", "bob" }, { "account", "alice" }, { "pwd", "pw-bob" } }, 400,
        "账号字段前后不一致" },
    { "twoPasswords", { { "acc", "bob" }, { "pwd", "pw-bob" }, { "password", "x" } }, 400,
        "密码字段前后不一致" },
    { "accWithSpace", { { "acc", "b ob" }, { "pwd", "pw-bob" } }, 400,
        "账号不能含有空格或控制字符" },
    { "fingerprintNumber", { { "acc", "bob" }, { "pwd", "pw-bob" }, { "deviceFingerprint", 7 } },
        400, "设备标识格式不对，应为文本" },
    { "fingerprintTooLong",
        { { "acc", "bob" }, { "pwd", "pw-bob" }, { "deviceFingerprint", std::string(129, 'f') } },
        400, "设备标识不能超过 128 个字" },
};

INSTANTIATE_TEST_SUITE_P(Bodies, LoginRefusal, ::testing::ValuesIn(kLoginCases),
    [](const auto& info) { return info.param.name; });

TEST_F(Auth, LoginAcceptsAnyReasonableFingerprint)
{
    auto http = server->http();
    // The fingerprint is optional in practice: empty, null and text with spaces all pass. Sending
    // both spellings of account and password is also accepted as long as the pairs agree, unlike
    // in the refusal table.
    for (const json& fingerprint :
        { json("ios-unknown"), json(""), json("qt linux 6.4"), json(nullptr) }) {
        const auto a = http.post("/api/login",
            { { "acc", "bob" }, { "pwd", "pw-bob" }, { "account", "bob" }, { "password", "pw-bob" },
                { "deviceFingerprint", fingerprint } });
        EXPECT_TRUE(a.ok()) << fingerprint << ": " << a.body.dump();
    }
}

// member() opens the first session and the loop adds 20, which makes 21. The oldest is dropped, so
// 20 remain and the first token is no longer valid.
TEST(Sessions, AMemberKeepsTheTwentyNewest)
{
    TestServer server;
    const auto first = server.member("hana");
    for (int i = 0; i < 20; ++i)
        server.login("hana");
    EXPECT_EQ(server.scalar("SELECT COUNT(*) FROM sessions WHERE acc = 'hana'"), 20);
    EXPECT_EQ(server.http().get("/api/me", first).msg(), "请先登录");
}

TEST(LoginThrottle, LocksOneAccountForFifteenMinutesAfterFiveFailures)
{
    TestServer server;
    server.addMember("erin");
    server.addMember("frank");
    auto http = server.http();
    const json wrong = { { "acc", "erin" }, { "pwd", "wrong" } };
    // Four failures get the plain message. The fifth sets the lock and says so in its own answer,
    // without waiting for a sixth attempt.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(http.post("/api/login", wrong).msg(), "账号或密码错误");
    EXPECT_EQ(
        http.post("/api/login", wrong).msg(), "账号或密码错误；连续失败次数太多，请 15 分钟后再试");
    // Even the right password is refused while locked; other accounts are unaffected.
    const json right = { { "acc", "erin" }, { "pwd", "pw-erin" } };
    auto locked = http.post("/api/login", right);
    EXPECT_EQ(locked.status, 429);
    EXPECT_EQ(locked.msg(), "登录失败次数太多，请 15 分钟后再试");
    EXPECT_TRUE(http.post("/api/login", { { "acc", "frank" }, { "pwd", "pw-frank" } }).ok());
    server.advance(14 * 60);
    // 14 of the 15 minutes have passed, so one is left. The refused attempt at the start did not
    // begin the period anew.
    EXPECT_EQ(http.post("/api/login", right).msg(), "登录失败次数太多，请 1 分钟后再试");
    // At exactly 15 minutes the lock is over and the right password works at once.
    server.advance(60);
    EXPECT_TRUE(http.post("/api/login", right).ok());
}

// Eight failures are more than the five that lock an account, but the first and the fifth lie 4 *
// 4 = 16 minutes apart. Each attempt must still be answered with 401 and not 429, and the right
// password works at the end.
TEST(LoginThrottle, FailuresSpreadOverTimeDoNotLock)
{
    TestServer server;
    server.addMember("gina");
    auto http = server.http();
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(http.post("/api/login", { { "acc", "gina" }, { "pwd", "x" } }).status, 401);
        server.advance(4 * 60);
    }
    EXPECT_TRUE(http.post("/api/login", { { "acc", "gina" }, { "pwd", "pw-gina" } }).ok());
}

} // namespace
