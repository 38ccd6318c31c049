#include "testserver.h"

#include <server/commands.h>
#include <server/timetext.h>

#include <sqlite3.h>

#include <filesystem>
#include <sstream>
#include <stdexcept>

namespace xwtest {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "xw-server-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

namespace {

    Answer toAnswer(const httplib::Result& result)
    {
        Answer a;
        if (!result)
            return a;
        a.status = result->status;
        a.body = nlohmann::json::parse(result->body, nullptr, false);
        if (a.body.is_discarded())
            a.body = nullptr;
        return a;
    }

    httplib::Headers headers(const std::string& token)
    {
        httplib::Headers h { { "User-Agent", "KittlaneNative-iOS" } };
        if (!token.empty())
            h.emplace("Authorization", "Bearer " + token);
        return h;
    }

} // namespace

Http::Http(int port, bool tls)
{
    const std::string base
        = std::string(tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(port);
    m_client = std::make_unique<httplib::Client>(base);
    m_client->set_connection_timeout(10);
    m_client->set_read_timeout(30);
    if (tls)
        m_client->enable_server_certificate_verification(false);
}

Answer Http::get(const std::string& path, const std::string& token)
{
    return toAnswer(m_client->Get(path, headers(token)));
}

Answer Http::post(const std::string& path, const nlohmann::json& body, const std::string& token)
{
    // A null body means no body at all, as the client sends for room creation.
    return postRaw(path, body.is_null() ? std::string() : body.dump(), token);
}

Answer Http::postRaw(const std::string& path, const std::string& raw, const std::string& token)
{
    return toAnswer(m_client->Post(path, headers(token), raw, "application/json"));
}

TestServer::TestServer(const std::function<void(xw::ServerOptions&)>& tune)
    : m_dbPath(m_dir.file("xingwan.db"))
    , m_now(xw::systemSeconds())
{
    xw::ServerOptions options;
    options.dbPath = m_dbPath;
    options.threads = 8;
    options.clock = [this] { return m_now.load(); };
    if (tune)
        tune(options);
    m_server = std::make_unique<xw::Server>(options);
    m_port = m_server->start();
}

TestServer::~TestServer() { m_server.reset(); }

void TestServer::addMember(const std::string& acc, bool admin, const std::string& nick)
{
    std::vector<std::string> args { "--db", m_dbPath, acc };
    if (admin)
        args.push_back("--admin");
    if (!nick.empty()) {
        args.push_back("--nick");
        args.push_back(nick);
    }
    std::istringstream password("pw-" + acc + "\n");
    if (xw::addMemberCommand(args, password) != 0)
        throw std::runtime_error("add-member failed for " + acc);
}

std::string TestServer::login(const std::string& acc)
{
    const auto a = http().post("/api/login", { { "acc", acc }, { "pwd", "pw-" + acc } });
    if (!a.ok())
        throw std::runtime_error("login failed for " + acc + ": " + a.msg());
    return a.body["token"].get<std::string>();
}

std::string TestServer::member(const std::string& acc, bool admin)
{
    addMember(acc, admin);
    return login(acc);
}

std::int64_t TestServer::scalar(const std::string& sql) const { return scalarIn(m_dbPath, sql); }

void TestServer::exec(const std::string& sql) const
{
    sqlite3* db = nullptr;
    const bool opened
        = sqlite3_open_v2(m_dbPath.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    sqlite3_busy_timeout(db, 10000);
    const bool done
        = opened && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    if (!done)
        throw std::runtime_error("cannot run " + sql);
}

std::int64_t scalarIn(const std::string& dbPath, const std::string& sql)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + dbPath);
    }
    sqlite3_stmt* stmt = nullptr;
    std::int64_t value = -1;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW)
        value = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return value;
}

} // namespace xwtest
