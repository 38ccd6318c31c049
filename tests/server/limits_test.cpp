// Limits that hold whatever the framing: headers, bodies sent with a length or in chunks,
// compressed bodies; refusals arrive before the rest is read and memory stays bounded.
#include "rawclient.h"
#include "testserver.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <memory>
#include <vector>

using nlohmann::json;
using xwtest::RawConnection;
using xwtest::TestServer;

namespace {

using namespace std::chrono_literals;

std::string head(const std::string& extra)
{
    return "POST /api/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
        + extra + "\r\n";
}

std::string chunk(std::size_t size) { return "4000\r\n" + std::string(size, 'a') + "\r\n"; }

struct LimitCase {
    std::string name;
    std::string start; // sent first
    std::string more; // then sent again and again (up to 4 MiB) until the answer arrives
    int status;
    std::string msg;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class Limit : public ::testing::TestWithParam<LimitCase> {
public:
    static void SetUpTestSuite() { server = new TestServer; }
    static void TearDownTestSuite() { delete server; }
    static TestServer* server;
};

TestServer* Limit::server = nullptr;

TEST_P(Limit, IsAnsweredBeforeTheRestIsRead)
{
    const auto& c = GetParam();
    RawConnection conn(server->port());
    ASSERT_TRUE(conn.send(c.start));
    std::optional<xwtest::RawAnswer> answer;
    std::size_t sent = c.start.size();
    while (!(answer = conn.read(c.more.empty() ? 20000ms : 20ms)) && !c.more.empty()
        && sent < 4 * 1024 * 1024) {
        if (!conn.send(c.more))
            break;
        sent += c.more.size();
    }
    if (!answer)
        answer = conn.read();
    ASSERT_TRUE(answer) << "no answer after " << sent << " bytes";
    EXPECT_EQ(answer->status, c.status);
    EXPECT_EQ(json::parse(answer->body)["msg"], c.msg);
    EXPECT_TRUE(answer->close);
    EXPECT_LT(sent, 4u * 1024 * 1024) << "the server read everything";
}

const std::string kBodyTooBig = "请求内容太大（最多 64 KiB）";

const LimitCase kLimitCases[] = {
    { "lengthOverLimit", head("Content-Length: 70000\r\n"), std::string(16384, 'a'), 413,
        kBodyTooBig },
    { "hugeLengthAnnounced", head("Content-Length: 209715200\r\n"), {}, 413, kBodyTooBig },
    { "chunkedOverLimit", head("Transfer-Encoding: chunked\r\n"), chunk(16384), 413, kBodyTooBig },
    { "oneLongHeaderLine", "POST /api/login HTTP/1.1\r\nX-Long: ", std::string(16384, 'b'), 431,
        "请求头太大（最多 16 KiB）" },
    { "manySmallHeaders", "POST /api/login HTTP/1.1\r\n",
        "X-Pad: " + std::string(1000, 'c') + "\r\n", 431, "请求头太大（最多 16 KiB）" },
    { "gzipBody", head("Content-Encoding: gzip\r\nContent-Length: 20\r\n"), {}, 415,
        "不接受压缩的请求内容" },
    { "gzipTransferCoding", head("Transfer-Encoding: gzip, chunked\r\n"), {}, 415,
        "不接受压缩的请求内容" },
    { "deflateChunked", head("Content-Encoding: deflate\r\nTransfer-Encoding: chunked\r\n"), {},
        415, "不接受压缩的请求内容" },
    // Lines inside a chunked body that never end: the head's limit does not reach them, the
    // connection's buffer does.
    { "chunkExtensionWithoutEnd", head("Transfer-Encoding: chunked\r\n") + "1;a=",
        std::string(16384, 'b'), 413, kBodyTooBig },
    { "chunkSizeOfZerosWithoutEnd", head("Transfer-Encoding: chunked\r\n"), std::string(16384, '0'),
        413, kBodyTooBig },
    { "trailerWithoutEnd", head("Transfer-Encoding: chunked\r\n") + "1\r\na\r\n0\r\nX-Trailer: ",
        std::string(16384, 'b'), 413, kBodyTooBig },
    { "manyTrailers", head("Transfer-Encoding: chunked\r\n") + "1\r\na\r\n0\r\n",
        "X-Trailer: " + std::string(1000, 'c') + "\r\n", 413, kBodyTooBig },
};

INSTANTIATE_TEST_SUITE_P(Framing, Limit, ::testing::ValuesIn(kLimitCases),
    [](const auto& info) { return info.param.name; });

std::size_t residentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stoul(line.substr(6));
    }
    return 0;
}

// Many hostile bodies at once cost the server about what the connections cost, not what the
// bodies would add up to (32 × 8 MiB if they were read).
TEST(Limits, ParallelHostileBodiesKeepMemoryBounded)
{
    TestServer server;
    const auto before = residentKiB();
    std::vector<std::future<int>> clients;
    for (int i = 0; i < 32; ++i) {
        clients.push_back(std::async(std::launch::async, [&, i] {
            const bool chunked = i % 2 == 1;
            const std::string piece = chunked ? chunk(16384) : std::string(16384, 'a');
            RawConnection c(server.port());
            c.send(
                head(chunked ? "Transfer-Encoding: chunked\r\n" : "Content-Length: 8388608\r\n"));
            for (int k = 0; k < 512 && c.send(piece); ++k) { }
            const auto a = c.read();
            return a ? a->status : 0;
        }));
    }
    for (auto& c : clients)
        EXPECT_EQ(c.get(), 413);
    EXPECT_LT(residentKiB(), before + 64 * 1024) << "KiB before: " << before;
}

// Lines that never end, on a few connections at once, cost the server a few small buffers, not
// what was sent (4 × 4 MiB here, without bound before).
TEST(Limits, EndlessChunkLinesKeepMemoryBounded)
{
    TestServer server;
    const auto before = residentKiB();
    std::vector<std::future<int>> clients;
    for (int i = 0; i < 4; ++i) {
        clients.push_back(std::async(std::launch::async, [&, i] {
            RawConnection c(server.port());
            c.send(
                head("Transfer-Encoding: chunked\r\n") + (i % 2 ? "1;a=" : "1\r\na\r\n0\r\nX: "));
            const std::string piece(16384, 'b');
            for (int k = 0; k < 256 && c.send(piece); ++k) { }
            const auto a = c.read();
            return a ? a->status : 0;
        }));
    }
    for (auto& c : clients)
        EXPECT_EQ(c.get(), 413);
    EXPECT_LT(residentKiB(), before + 16 * 1024) << "KiB before: " << before;
}

struct RepeatedHeader {
    std::string name;
    std::string lines; // header lines of a POST /api/chat with a small body
    int status;
};

void PrintTo(const RepeatedHeader& c, std::ostream* os) { *os << c.name; }

class Repeated : public ::testing::TestWithParam<RepeatedHeader> { };

// A header the server acts on, sent twice, is two readings of one request waiting to happen:
// refused, whatever the two values.
TEST_P(Repeated, HeadersTheServerReadsAreRefusedTwice)
{
    const auto& c = GetParam();
    static TestServer server;
    RawConnection conn(server.port());
    const std::string body = R"({"text":"hi"})";
    ASSERT_TRUE(conn.send("POST /api/chat HTTP/1.1\r\n" + c.lines
        + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body));
    const auto answer = conn.read();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, c.status);
}

const std::string kJson = "Content-Type: application/json\r\n";
const std::string kHost = "Host: 127.0.0.1\r\n";
const RepeatedHeader kRepeatedCases[] = {
    { "contentEncodingTwice",
        kHost + kJson + "Content-Encoding: identity\r\nContent-Encoding: gzip\r\n", 400 },
    { "contentEncodingSameTwice",
        kHost + kJson + "Content-Encoding: identity\r\nContent-Encoding: identity\r\n", 400 },
    { "contentTypeTwice", kHost + kJson + "Content-Type: text/plain\r\n", 400 },
    { "authorizationTwice",
        kHost + kJson + "Authorization: Bearer a\r\nAuthorization: Bearer b\r\n", 400 },
    { "hostTwice", kHost + kJson + "Host: elsewhere.example\r\n", 400 },
    { "onceEach", kHost + kJson + "Content-Encoding: identity\r\nAuthorization: Bearer a\r\n",
        401 },
};

INSTANTIATE_TEST_SUITE_P(Headers, Repeated, ::testing::ValuesIn(kRepeatedCases),
    [](const auto& info) { return info.param.name; });

// Password checks run a few at a time; beyond their queue the answer is "busy" at once, and
// the other routes go on answering.
TEST(Limits, LoginsBeyondTheQueueAreBusy)
{
    TestServer server([](xw::ServerOptions& o) {
        o.passwordChecks = 1;
        o.passwordQueueLimit = 0;
    });
    auto http = server.http();
    const auto a = http.post("/api/login", { { "acc", "nobody" }, { "pwd", "whatever" } });
    EXPECT_EQ(a.status, 503);
    EXPECT_EQ(a.msg(), "服务器繁忙，请稍后再试");
    EXPECT_EQ(http.get("/api/health").status, 200);
}

TEST(Limits, ParallelLoginsAllGetAnAnswer)
{
    TestServer server;
    std::vector<std::unique_ptr<RawConnection>> clients;
    for (int i = 0; i < 16; ++i) {
        // Unknown names, each its own: the hash is checked all the same.
        const auto body = R"({"acc":"nobody)" + std::to_string(i) + R"(","pwd":"wrong-password"})";
        clients.push_back(std::make_unique<RawConnection>(server.port()));
        ASSERT_TRUE(clients.back()->send(RawConnection::request("POST", "/api/login", {}, body)));
    }
    for (auto& c : clients) {
        const auto a = c->read(60s);
        ASSERT_TRUE(a);
        // Wrong, busy, or one too many at once from this address.
        EXPECT_TRUE(a->status == 401 || a->status == 503 || a->status == 429) << a->status;
    }
}

} // namespace
