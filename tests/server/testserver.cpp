#include "testserver.h"

#include <server/commands.h>
#include <server/crypto.h>
#include <server/timetext.h>

#include <server/database.h>
#include <server/postgres.h>

#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>

namespace xwtest {

namespace {

    // The members of these tests are hashed at the least cost, or the hashing is most of the
    // run; the tests of the password checks themselves set the standard cost again.
    [[maybe_unused]] const bool kQuickHashes
        = (xw::crypto::setHashCost(xw::crypto::kLeastHashCost), true);

} // namespace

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

bool testingPostgres()
{
    const char* engine = std::getenv("KL_TEST_ENGINE");
    return engine && std::string(engine) == "postgres";
}

namespace {

    // One database per test program, made on first use and dropped when the program ends;
    // each test gets a schema of its own in it. Creating and dropping a database costs a
    // checkpoint each (about 0.8 s a test); a schema costs milliseconds, and the server's
    // migrations still run from nothing in every test.
    class ProgramDatabase {
    public:
        explicit ProgramDatabase(std::string maintenance)
            : m_maintenance(std::move(maintenance))
            , m_name("xw_t_" + std::to_string(getpid()))
        {
            xw::PgConnection admin(m_maintenance);
            admin.exec("DROP DATABASE IF EXISTS " + m_name + " WITH (FORCE)");
            admin.exec("CREATE DATABASE " + m_name);
            m_url = m_maintenance.substr(0, m_maintenance.rfind('/') + 1) + m_name;
        }
        ~ProgramDatabase()
        {
            try {
                xw::PgConnection(m_maintenance)
                    .exec("DROP DATABASE IF EXISTS " + m_name + " WITH (FORCE)");
            } catch (const std::exception&) {
                // The cluster is thrown away at the end of the run anyway.
            }
        }
        const std::string& url() const { return m_url; }

    private:
        std::string m_maintenance;
        std::string m_name;
        std::string m_url;
    };

    const ProgramDatabase& programDatabase()
    {
        const char* maintenance = std::getenv("KL_TEST_POSTGRES");
        if (!maintenance || !*maintenance)
            throw std::runtime_error("KL_TEST_ENGINE=postgres needs KL_TEST_POSTGRES (run the "
                                     "tests through scripts/with-postgres)");
        static const ProgramDatabase database(maintenance);
        return database;
    }

} // namespace

namespace {

    // The test-side checks reuse one connection per PostgreSQL address: each new one costs
    // the cluster a backend process (tens of milliseconds), and a test makes dozens of checks.
    std::mutex checkMutex;
    std::map<std::string, std::unique_ptr<xw::PgConnection>> checkConnections;

    template <class Use> auto withCheckConnection(const std::string& target, Use use)
    {
        std::lock_guard lock(checkMutex);
        auto& connection = checkConnections[target];
        if (!connection || !connection->healthy())
            connection = std::make_unique<xw::PgConnection>(target);
        return use(*connection);
    }

    void closeCheckConnection(const std::string& target)
    {
        std::lock_guard lock(checkMutex);
        checkConnections.erase(target);
    }

} // namespace

TestDatabase::TestDatabase()
{
    if (!testingPostgres()) {
        m_target = m_dir.file("xingwan.db");
        return;
    }
    const auto& database = programDatabase();
    static std::atomic<int> counter { 0 };
    m_name = "xw_s_" + std::to_string(++counter);
    // Every connection made with this address, the server's and the command line's, sees
    // only the test's schema.
    const char separator = database.url().find('?') == std::string::npos ? '?' : '&';
    m_target = database.url() + separator + "options=-csearch_path%3D" + m_name;
    xw::PgConnection(database.url()).exec("CREATE SCHEMA " + m_name);
}

TestDatabase::~TestDatabase()
{
    if (m_name.empty())
        return;
    closeCheckConnection(m_target);
    try {
        xw::PgConnection(programDatabase().url())
            .exec("DROP SCHEMA IF EXISTS " + m_name + " CASCADE");
    } catch (const std::exception&) {
        // The program's database goes when the program ends.
    }
}

TestServer::TestServer(const std::function<void(xw::ServerOptions&)>& tune)
    : m_now(xw::systemSeconds())
{
    xw::ServerOptions options;
    options.dbPath = m_db.target();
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
    std::vector<std::string> args { "--db", dbPath(), acc };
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

std::int64_t TestServer::scalar(const std::string& sql) const { return scalarIn(dbPath(), sql); }

void TestServer::exec(const std::string& sql) const { execIn(dbPath(), sql); }

void execIn(const std::string& target, const std::string& sql)
{
    if (xw::isPostgresTarget(target)) {
        withCheckConnection(target, [&](xw::PgConnection& c) { c.exec(sql); });
        return;
    }
    sqlite3* db = nullptr;
    const bool opened
        = sqlite3_open_v2(target.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    sqlite3_busy_timeout(db, 10000);
    const bool done
        = opened && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    if (!done)
        throw std::runtime_error("cannot run " + sql);
}

std::int64_t scalarIn(const std::string& dbPath, const std::string& sql)
{
    if (xw::isPostgresTarget(dbPath)) {
        return withCheckConnection(dbPath, [&](xw::PgConnection& c) -> std::int64_t {
            auto s = c.prepare(sql);
            return s.step() ? s.integer(0) : -1;
        });
    }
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
