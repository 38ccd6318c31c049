// The xingwan-server command line: bad arguments and unusable databases exit non-zero with a
// clear message; the run command's sequence works; serve announces its port, speaks HTTPS when
// given a certificate, and stops cleanly on SIGINT and SIGTERM.
#include "child.h"
#include "testserver.h"

#include <server/commands.h>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

using namespace std::chrono_literals;
using xwtest::Child;
using xwtest::runServerCommand;
using xwtest::TempDir;

namespace {

// One command line that must be refused, with the text fed to standard input and, in says, a
// fragment that standard error must contain.
struct BadArgs {
    std::string name;
    std::vector<std::string> args; // "DB" stands for a fresh database path
    std::string input;
    std::string says;
};

// GoogleTest finds this overload by the argument's type and prints the short name for a parameter
// instead of its raw bytes.
void PrintTo(const BadArgs& c, std::ostream* os) { *os << c.name; }

class BadArguments : public ::testing::TestWithParam<BadArgs> { };

// Exit code 2 marks a command line refused for its arguments or input, while the tests further
// down expect 1 when a well-formed command fails. Standard output must stay empty, so the message
// has to go to standard error.
TEST_P(BadArguments, ExitWithUsageCodeAndMessage)
{
    TempDir dir;
    auto args = GetParam().args;
    // The table is shared and constant, so the placeholder is replaced in a copy, with a path
    // inside this test's own folder.
    for (auto& a : args) {
        if (a == "DB")
            a = dir.file("x.db");
    }
    const auto f = runServerCommand(args, GetParam().input);
    EXPECT_EQ(f.code, 2) << f.err;
    EXPECT_NE(f.err.find(GetParam().says), std::string::npos) << f.err;
    EXPECT_TRUE(f.out.empty()) << f.out;
}

// The first column becomes part of the test name, so it must be unique and use only letters,
// digits or underscores. Some rows share a message on purpose: the port "http" is no number and
// 70000 is above the largest port, 65535, yet both must be told that a whole number is needed.
const BadArgs kBadArgs[] = {
    { "noSubcommand", {}, "", "no subcommand" },
    { "unknownSubcommand", { "launch" }, "", "unknown subcommand 'launch'" },
    { "serveWithoutDb", { "serve", "--port", "0" }, "", "serve needs --db PATH" },
    { "servePortText", { "serve", "--db", "DB", "--port", "http" }, "",
        "--port must be a whole number" },
    { "servePortTooBig", { "serve", "--db", "DB", "--port", "70000" }, "",
        "--port must be a whole number" },
    { "serveCertOnly", { "serve", "--db", "DB", "--tls-cert", "c.pem" }, "",
        "must be given together" },
    { "servePublicPlain", { "serve", "--db", "DB", "--host", "0.0.0.0" }, "",
        "only served on a loopback" },
    { "unknownOption", { "serve", "--db", "DB", "--verbose" }, "", "unknown option --verbose" },
    { "optionWithoutValue", { "serve", "--db" }, "", "--db needs a value" },
    { "memberWithoutName", { "add-member", "--db", "DB" }, "pw123456\n", "one NAME" },
    { "memberNameWithSpace", { "add-member", "--db", "DB", "a b" }, "pw123456\n",
        "without spaces" },
    { "memberShortPassword", { "add-member", "--db", "DB", "neo" }, "abc\n", "6 to 256 bytes" },
    { "memberNoPassword", { "add-member", "--db", "DB", "neo" }, "", "6 to 256 bytes" },
    { "codeGivesNothing", { "add-code", "--db", "DB", "FREE-0001" }, "", "must give something" },
    { "codeBadShape", { "add-code", "--db", "DB", "a b", "--coin", "5" }, "", "CODE must be" },
    { "codeZeroUses", { "add-code", "--db", "DB", "OK-CODE-1", "--coin", "5", "--uses", "0" }, "",
        "--uses must be a whole number" },
    { "codeNegativeCoin", { "add-code", "--db", "DB", "OK-CODE-1", "--coin", "-5" }, "",
        "--coin must be a whole number" },
    { "seedExtraArgument", { "seed-demo", "--db", "DB", "more" }, "", "usage" },
    { "seedWithoutDb", { "seed-demo" }, "", "seed-demo needs --db PATH" },
    { "proxyByName", { "serve", "--db", "DB", "--trusted-proxy", "balancer.local" }, "",
        "--trusted-proxy takes numeric addresses" },
    { "proxyListWithAName", { "serve", "--db", "DB", "--trusted-proxy", "127.0.0.1,lb" }, "",
        "not 'lb'" },
    { "budgetTooSmall", { "serve", "--db", "DB", "--memory-budget", "1" }, "",
        "--memory-budget must be a whole number" },
    { "endSessionsWithoutName", { "end-sessions", "--db", "DB" }, "", "one NAME" },
};

INSTANTIATE_TEST_SUITE_P(Commands, BadArguments, ::testing::ValuesIn(kBadArgs),
    [](const auto& info) { return info.param.name; });

// The parameter is a complete, valid command line in which only the path behind "DB" will be
// unusable, so a failure can't be blamed on the arguments.
class BadDatabase : public ::testing::TestWithParam<std::vector<std::string>> { };

TEST_P(BadDatabase, ExitsWithFailureAndNamesTheFile)
{
    TempDir dir;
    const auto garbage = dir.file("garbage.db");
    // Two kinds of unusable path are tried: a file that exists but holds 8192 bytes of 'x' instead
    // of a database, and a file in a folder that was never made.
    std::ofstream(garbage) << std::string(8192, 'x');
    for (const auto& path : { dir.file("missing-folder/x.db"), garbage }) {
        auto args = GetParam();
        for (auto& a : args) {
            if (a == "DB")
                a = path;
        }
        // The input serves add-member, which refuses an empty password with code 2 and so might
        // never get as far as the database.
        const auto f = runServerCommand(args, "pw123456\n");
        EXPECT_EQ(f.code, 1) << path << ": " << f.err;
        EXPECT_NE(f.err.find("xingwan-server:"), std::string::npos) << f.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, BadDatabase,
    ::testing::Values(std::vector<std::string> { "serve", "--db", "DB", "--port", "0" },
        std::vector<std::string> { "add-member", "--db", "DB", "neo" },
        std::vector<std::string> { "add-code", "--db", "DB", "CODE-0001", "--coin", "1" },
        std::vector<std::string> { "seed-demo", "--db", "DB" }));

// Walks through the commands in the order a user would run them, all on one database file. The
// order matters: demo must be absent after seeding, or add-member would refuse the name, and the
// login near the end needs the nick and password stored by add-member.
TEST(RunCommand, SeedAddDemoServeAndLogIn)
{
    TempDir dir;
    const auto db = dir.file("xingwan.db");
    auto f = runServerCommand({ "seed-demo", "--db", db });
    ASSERT_EQ(f.code, 0) << f.err;
    // Seeding must leave the demo account out while still creating at least three other members.
    EXPECT_EQ(xwtest::scalarIn(db, "SELECT COUNT(*) FROM members WHERE acc = 'demo'"), 0);
    EXPECT_GE(xwtest::scalarIn(db, "SELECT COUNT(*) FROM members"), 3);
    f = runServerCommand(
        { "add-member", "--db", db, "demo", "--nick", "演示猫" }, "Kx7pQ2mW9zLb\n");
    ASSERT_EQ(f.code, 0) << f.err;
    // The password came in on standard input and must not be echoed.
    EXPECT_EQ(f.out.find("Kx7pQ2mW9zLb"), std::string::npos);
    // The program hashes at the standard cost (19 MiB, two passes); only tests lower it.
    EXPECT_EQ(xwtest::scalarIn(db,
                  "SELECT COUNT(*) FROM members WHERE acc = 'demo' "
                  "AND pw_hash LIKE '$argon2id$v=19$m=19456,t=2,p=1$%'"),
        1);
    // Seeding twice changes nothing; adding demo twice is refused.
    EXPECT_EQ(runServerCommand({ "seed-demo", "--db", db }).code, 0);
    // A taken name is a failure of the command and not of its arguments, hence code 1 and not 2.
    f = runServerCommand({ "add-member", "--db", db, "demo" }, "another1\n");
    EXPECT_EQ(f.code, 1);
    EXPECT_NE(f.err.find("already exists"), std::string::npos);

    // Port 0 lets the system choose a free port, so parallel runs don't collide. The real number
    // is known only from the announcement, which is why waitListening comes before any request.
    Child server({ "serve", "--db", db, "--port", "0" });
    const int port = server.waitListening();
    ASSERT_GT(port, 0);
    xwtest::Http http(port);
    EXPECT_TRUE(http.get("/api/health").ok());
    const auto a = http.post("/api/login", { { "acc", "demo" }, { "pwd", "Kx7pQ2mW9zLb" } });
    ASSERT_TRUE(a.ok()) << a.body.dump();
    EXPECT_EQ(a.body["account"]["nick"], "演示猫");
    EXPECT_FALSE(http.get("/api/shop").body["items"].empty());
    server.signal(SIGTERM);
    // wait gives an empty optional on timeout and -1 after death by a signal, so comparing with 0
    // accepts only a normal exit within 20 seconds.
    EXPECT_EQ(server.wait(20s), 0);
    // Nothing but the one announcement went to standard output: no token, no password.
    EXPECT_TRUE(server.stdoutRest().empty());
}

class StopSignal : public ::testing::TestWithParam<int> { };

// Posts a chat message just before the signal and looks for it in the database file once the
// process has ended, so a message that was answered as accepted but never stored would show up as
// a count of 0.
TEST_P(StopSignal, StopsCleanlyAndKeepsTheData)
{
    TempDir dir;
    const auto db = dir.file("x.db");
    ASSERT_EQ(runServerCommand({ "add-member", "--db", db, "neo" }, "pw123456\n").code, 0);
    Child server({ "serve", "--db", db, "--port", "0" });
    const int port = server.waitListening();
    ASSERT_GT(port, 0);
    xwtest::Http http(port);
    const auto token = http.post("/api/login", { { "acc", "neo" }, { "pwd", "pw123456" } });
    ASSERT_TRUE(token.ok());
    ASSERT_TRUE(http.post("/api/chat", { { "text", "bye" } }, token.body["token"]).ok());
    server.signal(GetParam());
    EXPECT_EQ(server.wait(20s), 0);
    EXPECT_EQ(xwtest::scalarIn(db, "SELECT COUNT(*) FROM chat WHERE text = 'bye'"), 1);
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignal, ::testing::Values(SIGINT, SIGTERM));

// An administrator signs a member out everywhere from the console.
TEST(EndSessions, EndsEveryTokenOfTheMemberOnly)
{
    // Two tokens for mimi and one for neo tell apart ending one session, ending all of a member's
    // sessions and ending everybody's.
    xwtest::TestServer server;
    const auto phone = server.member("mimi");
    const auto laptop = server.login("mimi");
    const auto other = server.member("neo");
    // The command runs as a plain function on the database file of a server that is still up, so
    // the 401 answers below also prove that the running server notices the change without a
    // restart.
    EXPECT_EQ(xw::endSessionsCommand({ "--db", server.dbPath(), "mimi" }), 0);
    auto http = server.http();
    EXPECT_EQ(http.get("/api/me", phone).status, 401);
    EXPECT_EQ(http.get("/api/me", laptop).status, 401);
    EXPECT_EQ(http.get("/api/me", other).status, 200);
    // Counted before the call for an unknown name, so the single entry belongs to mimi's sign-out.
    EXPECT_EQ(server.scalar("SELECT COUNT(*) FROM admin_log WHERE action = 'end-sessions'"), 1);
    EXPECT_EQ(xw::endSessionsCommand({ "--db", server.dbPath(), "nobody" }), 1);
}

// The first server stays alive to the end of the test and so keeps the port taken. The second gets
// a database of its own, which leaves the port as the only thing the two compete for.
TEST(Serve, BusyPortIsAClearFailure)
{
    TempDir dir;
    Child first({ "serve", "--db", dir.file("a.db"), "--port", "0" });
    const int port = first.waitListening();
    ASSERT_GT(port, 0);
    const auto f
        = runServerCommand({ "serve", "--db", dir.file("b.db"), "--port", std::to_string(port) });
    EXPECT_EQ(f.code, 1);
    EXPECT_NE(f.err.find("cannot listen on 127.0.0.1:" + std::to_string(port)), std::string::npos);
}

TEST(Serve, SpeaksHttpsWithACertificate)
{
    TempDir dir;
    const auto cert = dir.file("cert.pem");
    const auto key = dir.file("key.pem");
    // Makes a throwaway self-signed certificate with the openssl program, which must be on the
    // PATH. The address goes into subjectAltName because clients that verify a certificate match
    // an IP address against that field and not against the CN.
    const auto make = "openssl req -x509 -newkey rsa:2048 -nodes -keyout " + key + " -out " + cert
        + " -days 2 -subj /CN=localhost -addext subjectAltName=IP:127.0.0.1 >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0);

    // The key is real and only the certificate file is missing, so the message must come from
    // loading the certificate.
    const auto bad = runServerCommand({ "serve", "--db", dir.file("x.db"), "--port", "0",
        "--tls-cert", dir.file("none.pem"), "--tls-key", key });
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.err.find("cannot load the TLS certificate"), std::string::npos) << bad.err;

    Child server(
        { "serve", "--db", dir.file("x.db"), "--port", "0", "--tls-cert", cert, "--tls-key", key });
    const int port = server.waitListening();
    ASSERT_GT(port, 0);
    // The second argument makes this client speak TLS; the one further down leaves it out and must
    // get no good answer from the same port.
    xwtest::Http https(port, true);
    EXPECT_TRUE(https.get("/api/health").ok());
    // The same port does not answer plain HTTP.
    EXPECT_FALSE(xwtest::Http(port).get("/api/health").ok());
    server.signal(SIGTERM);
    EXPECT_EQ(server.wait(20s), 0);
}

} // namespace
