/*
 * Puts SQLite's C API behind Connection and Cursor. A connection compiles each SQL text on first
 * use and keeps its cursor; prepare() lends that cursor out as a Statement, whose destructor
 * resets it for the next caller. Failing opens, binds, steps, prepares and execs end in a DbError
 * carrying SQLite's code.
 */
#include "sqlite.h"

#include <sqlite3.h>

namespace xw {

namespace {

    // sqlite3_errmsg describes the connection's latest call, so this must run before anything else
    // uses db.
    [[noreturn]] void fail(sqlite3* db, int code, std::string_view context)
    {
        std::string what(context);
        what += ": ";
        what += db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
        throw DbError(what, code);
    }

    class SqliteCursor final : public Cursor {
    public:
        SqliteCursor(sqlite3* db, sqlite3_stmt* stmt)
            : m_db(db)
            , m_stmt(stmt)
        {
        }
        ~SqliteCursor() override { sqlite3_finalize(m_stmt); }

        void bind(int index, std::int64_t value) override
        {
            const int rc = sqlite3_bind_int64(m_stmt, index, value);
            if (rc != SQLITE_OK)
                fail(m_db, rc, "bind");
        }
        void bind(int index, std::string_view value) override
        {
            // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's view may die before
            // step().
            const int rc = sqlite3_bind_text64(
                m_stmt, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            if (rc != SQLITE_OK)
                fail(m_db, rc, "bind");
        }
        bool step() override
        {
            const int rc = sqlite3_step(m_stmt);
            if (rc == SQLITE_ROW)
                return true;
            if (rc == SQLITE_DONE)
                return false;
            fail(m_db, rc, "step");
        }
        std::int64_t integer(int column) const override
        {
            return sqlite3_column_int64(m_stmt, column);
        }
        std::string text(int column) const override
        {
            // Fetch the text first: it may convert the value, and the byte count then measures the
            // converted UTF-8. NULL reads as an empty string; isNull() tells them apart.
            const auto* data = sqlite3_column_text(m_stmt, column);
            const int size = sqlite3_column_bytes(m_stmt, column);
            return data ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
        }
        bool isNull(int column) const override
        {
            return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
        }
        void reset() override
        {
            // The result is ignored because it only repeats an error step() already threw.
            // Resetting keeps bindings, so they are cleared separately, or an unbound parameter
            // would reuse its old value.
            sqlite3_reset(m_stmt);
            sqlite3_clear_bindings(m_stmt);
        }

    private:
        sqlite3* m_db;
        sqlite3_stmt* m_stmt;
    };

} // namespace

SqliteConnection::SqliteConnection(const std::string& path)
{
    const int rc = sqlite3_open_v2(path.c_str(), &m_db,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // A failed open can still leave a handle: its message is copied first, then it is closed,
    // since no destructor runs after a throwing constructor.
    if (rc != SQLITE_OK) {
        std::string what
            = "cannot open " + path + ": " + (m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc));
        sqlite3_close(m_db);
        m_db = nullptr;
        throw DbError(what, rc);
    }
    // DbError::code() may thus be extended: a unique violation gives 2067, whose low byte (2067 &
    // 0xff = 19) is SQLITE_CONSTRAINT.
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, 10000);
}

SqliteConnection::~SqliteConnection()
{
    m_cache.clear(); // statements go before their connection
    sqlite3_close(m_db);
}

Statement SqliteConnection::prepare(std::string_view sql)
{
    // Two live Statements with identical text share one cursor, so one going out of scope resets
    // the other.
    auto it = m_cache.find(sql);
    if (it == m_cache.end()) {
        sqlite3_stmt* stmt = nullptr;
        const int rc = sqlite3_prepare_v3(m_db, sql.data(), static_cast<int>(sql.size()),
            SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
        if (rc != SQLITE_OK)
            fail(m_db, rc, "prepare");
        it = m_cache.emplace(std::string(sql), std::make_unique<SqliteCursor>(m_db, stmt)).first;
    }
    return Statement(*it->second);
}

void SqliteConnection::exec(const std::string& sql)
{
    char* message = nullptr;
    const int rc = sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        std::string what = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        throw DbError(what, rc);
    }
}

int SqliteConnection::changes() const { return sqlite3_changes(m_db); }

// Autocommit is off only inside a transaction, and comes back on when SQLite rolls back by itself.
bool SqliteConnection::inTransaction() const { return sqlite3_get_autocommit(m_db) == 0; }

} // namespace xw
