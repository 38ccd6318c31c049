// A real server on a loopback port with its own database file and a clock the test can move.
#pragma once

#include <server/server.h>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace xwtest {

// A private folder under the temp directory, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// A fresh database for one test: a SQLite file in a private folder, or, when the run asks for
// PostgreSQL (KL_TEST_ENGINE=postgres with KL_TEST_POSTGRES naming a maintenance database),
// a schema of its own in a database of the test program's, dropped at the end.
class TestDatabase {
public:
    TestDatabase();
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;
    // What --db takes.
    const std::string& target() const { return m_target; }
    bool postgres() const { return !m_name.empty(); }
    const TempDir& dir() const { return m_dir; }

private:
    TempDir m_dir;
    std::string m_name; // the PostgreSQL schema's name
    std::string m_target;
};

// True when this run tests on PostgreSQL.
bool testingPostgres();

struct Answer {
    int status = 0; // 0: no HTTP answer at all
    nlohmann::json body; // null when the body was not JSON
    bool ok() const { return body.is_object() && body.value("ok", false) == true; }
    std::string msg() const { return body.is_object() ? body.value("msg", std::string()) : ""; }
};

class Http {
public:
    explicit Http(int port, bool tls = false);
    Answer get(const std::string& path, const std::string& token = {});
    Answer post(const std::string& path, const nlohmann::json& body, const std::string& token = {});
    // Sends `raw` unchanged as the body (malformed JSON and the like).
    Answer postRaw(const std::string& path, const std::string& raw, const std::string& token = {});

private:
    std::unique_ptr<httplib::Client> m_client;
};

class TestServer {
public:
    // `tune` may change the options (limits, pool sizes) before the server starts.
    explicit TestServer(const std::function<void(xw::ServerOptions&)>& tune = {});
    ~TestServer();

    int port() const { return m_port; }
    // What --db takes: the SQLite file or the PostgreSQL address.
    const std::string& dbPath() const { return m_db.target(); }
    Http http() const { return Http(m_port); }

    // Seconds since the epoch as the server sees them.
    std::int64_t now() const { return m_now.load(); }
    void advance(std::int64_t seconds) { m_now += seconds; }

    // Adds a member through the add-member subcommand; the password is "pw-" + acc.
    void addMember(const std::string& acc, bool admin = false, const std::string& nick = {});
    // Adds the member and signs in; returns the token.
    std::string member(const std::string& acc, bool admin = false);
    std::string login(const std::string& acc);
    // Runs SQL with a result of one integer (test-side checks of what was stored).
    std::int64_t scalar(const std::string& sql) const;
    // Runs SQL that changes what is stored (what an administrator would do by hand).
    void exec(const std::string& sql) const;

private:
    TestDatabase m_db;
    std::atomic<std::int64_t> m_now;
    std::unique_ptr<xw::Server> m_server;
    int m_port = 0;
};

// The same as TestServer::scalar and exec for any database file or address.
std::int64_t scalarIn(const std::string& target, const std::string& sql);
void execIn(const std::string& target, const std::string& sql);

} // namespace xwtest
