/*
 * Runs the program's SQL on a PostgreSQL server through libpq. A connection rewrites `?`
 * parameters to the server's `$1` form and keeps one cursor per SQL text, so repeated statements
 * reuse the same server-side plan name. A cursor collects its bound values, sends them on the
 * first step, then walks the rows it received until it is reset. Failures of libpq calls become
 * DbError, with the SQLSTATE when the result carries one. The cursor reports its affected rows
 * back to the connection, where changes() reads them.
 */
#include "postgres.h"

#include <libpq-fe.h>

#include <charconv>
#include <cstdlib>
#include <optional>
#include <vector>

namespace xw {

namespace {

    // Builds the message before throwing: the result's own text first, the connection's when there
    // is no result or its text is empty. All text is copied, so the result may be freed as the
    // exception unwinds.
    [[noreturn]] void fail(PGconn* conn, const PGresult* result, std::string_view context)
    {
        std::string what(context);
        what += ": ";
        const char* message = result ? PQresultErrorMessage(result) : nullptr;
        what += message && *message ? message : PQerrorMessage(conn);
        while (!what.empty() && (what.back() == '\n' || what.back() == ' '))
            what.pop_back();
        const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        throw DbError(what, 1, state ? state : "");
    }

    // Owns one PGresult.
    struct Result {
        explicit Result(PGresult* r)
            : result(r)
        {
        }
        // PQclear accepts null, so a result libpq could not allocate needs no special case.
        ~Result() { PQclear(result); }
        Result(const Result&) = delete;
        Result& operator=(const Result&) = delete;
        bool ok() const
        {
            // A null result counts as PGRES_FATAL_ERROR here and is therefore not ok.
            const auto status = PQresultStatus(result);
            return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
        }
        PGresult* result;
    };

    // One server-side prepared statement with its bound values and its whole result, which libpq
    // holds in memory. It keeps a reference to the connection, so the connection must outlive it.
    class PgCursor final : public Cursor {
    public:
        PgCursor(PgConnection& owner, std::string name, std::string sql)
            : m_owner(owner)
            , m_name(std::move(name))
            , m_sql(std::move(sql))
        {
        }
        ~PgCursor() override { PQclear(m_result); }

        void bind(int index, std::int64_t value) override { slot(index) = std::to_string(value); }
        void bind(int index, std::string_view value) override { slot(index) = std::string(value); }
        // The first step runs the statement; later ones only move through the rows. Values bound
        // after that have no effect until reset().
        bool step() override
        {
            if (!m_result)
                execute();
            // The row starts at -1, so a two-row result gives true for rows 0 and 1, then false. A
            // command without rows gives false at once.
            return ++m_row < PQntuples(m_result);
        }
        std::int64_t integer(int column) const override
        {
            if (isNull(column))
                return 0;
            const char* v = PQgetvalue(m_result, m_row, column);
            std::int64_t out = 0;
            std::from_chars(v, v + PQgetlength(m_result, m_row, column), out);
            return out;
        }
        // SQL NULL reads as an empty string; only isNull() tells the two apart.
        std::string text(int column) const override
        {
            return std::string(
                PQgetvalue(m_result, m_row, column), PQgetlength(m_result, m_row, column));
        }
        bool isNull(int column) const override { return PQgetisnull(m_result, m_row, column) == 1; }
        void reset() override
        {
            // The server-side statement stays prepared; only the result, position and values go,
            // so old values cannot leak into the next run.
            PQclear(m_result);
            m_result = nullptr;
            m_row = -1;
            m_params.clear();
        }

    private:
        std::optional<std::string>& slot(int index)
        {
            if (index < 1)
                throw DbError("bind: no parameter " + std::to_string(index), 1);
            // Parameters count from 1 and may be bound in any order. Binding 3 first makes three
            // slots, and 1 and 2 are sent as NULL unless they are filled.
            if (static_cast<std::size_t>(index) > m_params.size())
                m_params.resize(index);
            return m_params[index - 1];
        }

        void execute()
        {
            PGconn* conn = m_owner.handle();
            if (!m_prepared) {
                // With no types given, the server infers each parameter's type from the SQL, which
                // is why numbers can be sent as text.
                Result prepared(PQprepare(conn, m_name.c_str(), m_sql.c_str(), 0, nullptr));
                if (!prepared.ok())
                    fail(conn, prepared.result, "prepare");
                // Set only after success, so a failed prepare is tried again on the next run.
                m_prepared = true;
            }
            // These pointers borrow from m_params, which must not change until the call below
            // returns.
            std::vector<const char*> values;
            values.reserve(m_params.size());
            for (const auto& p : m_params)
                values.push_back(p ? p->c_str() : nullptr);
            m_result = PQexecPrepared(conn, m_name.c_str(), static_cast<int>(values.size()),
                values.data(), nullptr, nullptr, 0);
            const auto status = PQresultStatus(m_result);
            if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
                // Ownership moves to a local so that the throw frees the result once. The cleared
                // member lets a later step run the statement again.
                PGresult* failed = m_result;
                m_result = nullptr;
                Result owned(failed);
                fail(conn, failed, "step");
            }
            // The count is an empty string for commands that have none, which leaves 0. A SELECT
            // reports its rows here too, so changes() must be read before another statement runs.
            const char* tuples = PQcmdTuples(m_result);
            int changed = 0;
            std::from_chars(tuples, tuples + std::char_traits<char>::length(tuples), changed);
            m_owner.setChanges(changed);
        }

        PgConnection& m_owner;
        std::string m_name;
        std::string m_sql;
        bool m_prepared = false;
        std::vector<std::optional<std::string>> m_params;
        // Null until the statement has run; step() relies on this.
        PGresult* m_result = nullptr;
        int m_row = -1;
    };

} // namespace

// Turns "a = ? AND b = '?'" into "a = $1 AND b = '?'". A numbered `?2` becomes `$2` wherever it
// stands, so one bound value can serve several places.
std::string postgresParameters(std::string_view sql)
{
    std::string out;
    out.reserve(sql.size() + 8);
    int next = 0;
    char quote = 0;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (quote) {
            // A doubled quote inside a text closes it and the next character opens it again, so
            // 'it''s ?' stays untouched.
            if (c == quote)
                quote = 0;
            out += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            out += c;
        } else if (c == '?') {
            std::size_t end = i + 1;
            while (end < sql.size() && sql[end] >= '0' && sql[end] <= '9')
                ++end;
            out += '$';
            if (end > i + 1) {
                out.append(sql.substr(i + 1, end - i - 1));
                // Stops on the last digit, because the loop's own increment moves past it.
                i = end - 1;
            } else {
                out += std::to_string(++next);
            }
        } else {
            out += c;
        }
    }
    return out;
}

std::string redactedUrl(const std::string& url)
{
    // A password may stand in the user part ("user:secret@host") or in the query
    // ("?password=secret"); both are masked, whatever else the address holds.
    std::string out = url;
    const auto scheme = out.find("://");
    const auto query = out.find('?');
    const auto at = out.find('@');
    // The `@` must come before the query, or one inside a parameter's value would be taken for the
    // end of the user part.
    if (scheme != std::string::npos && at != std::string::npos && at > scheme
        && (query == std::string::npos || at < query)) {
        const auto colon = out.find(':', scheme + 3);
        if (colon != std::string::npos && colon < at)
            out.replace(colon + 1, at - colon - 1, "***");
    }
    // The query is searched for again because masking the user part may have moved it.
    for (auto start = out.find('?'); start != std::string::npos;
         start = out.find_first_of("&", start + 1)) {
        const auto key = start + 1;
        const auto eq = out.find('=', key);
        const auto end = out.find('&', key);
        if (eq == std::string::npos || (end != std::string::npos && eq > end))
            continue;
        // libpq undoes percent escapes in names too: "pass%77ord" is the password.
        std::string name;
        for (std::size_t i = key; i < eq; ++i) {
            // Both hex digits must lie before the `=`; otherwise the percent sign is kept as it
            // is.
            if (out[i] == '%' && i + 2 < eq) {
                name += static_cast<char>(std::strtol(out.substr(i + 1, 2).c_str(), nullptr, 16));
                i += 2;
            } else {
                name += out[i];
            }
        }
        if (name == "password")
            out.replace(eq + 1, (end == std::string::npos ? out.size() : end) - eq - 1, "***");
    }
    return out;
}

PgConnection::PgConnection(const std::string& url)
{
    // A server that does not answer must not hold a worker for ever: 10 s to connect unless
    // the address says otherwise (its own settings come later and win).
    const char* const keys[] = { "connect_timeout", "dbname", nullptr };
    const char* const values[] = { "10", url.c_str(), nullptr };
    // The final 1 makes libpq expand `dbname` as a full connection string instead of a plain
    // database name.
    m_conn = PQconnectdbParams(keys, values, 1);
    if (PQstatus(m_conn) != CONNECTION_OK) {
        std::string what = "cannot connect to " + redactedUrl(url) + ": " + PQerrorMessage(m_conn);
        while (!what.empty() && what.back() == '\n')
            what.pop_back();
        // A constructor that throws gets no destructor call, so the handle is freed here, after
        // its message was copied.
        PQfinish(m_conn);
        m_conn = nullptr;
        throw DbError(what, 1);
    }
    // Notices (such as "already exists, skipping") are not errors and must not reach stderr.
    PQsetNoticeProcessor(
        m_conn, [](void*, const char*) {}, nullptr);
    if (PQsetClientEncoding(m_conn, "UTF8") != 0)
        fail(m_conn, nullptr, "client encoding");
    // No request waits longer than this for a lock or a slow statement; none needs a second.
    exec("SET statement_timeout = '30s'");
}

PgConnection::~PgConnection()
{
    m_cache.clear();
    PQfinish(m_conn);
}

Statement PgConnection::prepare(std::string_view sql)
{
    // Looked up by the original text, so the same SQL yields the same cursor. Two uses of one text
    // at the same time would share values and row position.
    auto it = m_cache.find(sql);
    if (it == m_cache.end()) {
        // The cache only grows while the connection lives, so its size gives each statement a
        // fresh name: s0, s1 and so on.
        auto cursor = std::make_unique<PgCursor>(
            *this, "s" + std::to_string(m_cache.size()), postgresParameters(sql));
        it = m_cache.emplace(std::string(sql), std::move(cursor)).first;
    }
    return Statement(*it->second);
}

void PgConnection::exec(const std::string& sql)
{
    Result result(PQexec(m_conn, sql.c_str()));
    if (!result.ok())
        fail(m_conn, result.result, "exec");
    m_changes = 0;
}

bool PgConnection::inTransaction() const
{
    const auto status = PQtransactionStatus(m_conn);
    return status == PQTRANS_INTRANS || status == PQTRANS_ACTIVE;
}

// Reads libpq's own state without asking the server, so a lost link shows only after a call has
// failed on it.
bool PgConnection::healthy() const { return PQstatus(m_conn) == CONNECTION_OK; }

} // namespace xw
