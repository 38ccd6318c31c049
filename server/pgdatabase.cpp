/*
 * Runs callers' work inside PostgreSQL transactions on pooled connections and brings the schema up
 * to date at construction. Reads, writes and records differ only in the isolation level they hand
 * to transact(), which borrows a connection, runs the work, commits or rolls back, and starts over
 * on a conflict. Inside readTogether() a thread-local pointer makes read() skip all that and use
 * the batch's open transaction.
 */
#include "pgdatabase.h"

#include "schema.h"

#include <chrono>
#include <random>
#include <thread>

namespace xw {

namespace {

    // Two concurrent transactions could not both be kept (40001) or waited on each other
    // (40P01): running the loser again gives the same result as running them one by one.
    bool worthRetry(const DbError& e) { return e.state() == "40001" || e.state() == "40P01"; }

    constexpr int kAttempts = 30;
    constexpr const char* kBeginRead = "BEGIN ISOLATION LEVEL REPEATABLE READ";

    // The read batch the current thread is running, if any.
    struct ReadBatch {
        const PgDatabase* db;
        PgConnection* connection; // null once its transaction is gone
    };
    thread_local ReadBatch* t_reads = nullptr;

    // Any number that all instances agree on: they migrate one at a time.
    constexpr const char* kMigrationLock = "SELECT pg_advisory_xact_lock(7301124)";

} // namespace

// At least one place is kept, so acquire() can still open a replacement after the first connection
// is lost.
PgDatabase::PgDatabase(std::string url, int connections)
    : m_url(std::move(url))
    , m_limit(std::max(1, connections))
{
    auto first = std::make_unique<PgConnection>(m_url);
    migrate(*first);
    m_pool.push_back(std::move(first));
    m_open = 1;
}

PgDatabase::~PgDatabase() = default;

void PgDatabase::migrate(Connection& c)
{
    const auto& steps = migrations();
    c.exec("BEGIN");
    try {
        // The lock lasts until the transaction ends, so it is taken before the version is read: an
        // instance that waited here then finds the steps already done.
        c.exec(kMigrationLock);
        c.exec("CREATE TABLE IF NOT EXISTS schema_version(version BIGINT NOT NULL)");
        std::int64_t current = 0;
        {
            auto s = c.prepare("SELECT version FROM schema_version");
            if (s.step())
                current = s.integer(0);
            else
                c.exec("INSERT INTO schema_version(version) VALUES (0)");
        }
        if (current > static_cast<std::int64_t>(steps.size()))
            throw DbError(describe() + " was written by a newer xingwan-server (schema "
                    + std::to_string(current) + ")",
                1);
        // Step n leads from version n to n + 1: at version 3, steps[3] runs and 4 is stored. A
        // step with no text for PostgreSQL still advances the number. All steps share one
        // transaction, so a failure leaves the old schema and version.
        for (auto version = current; version < static_cast<std::int64_t>(steps.size()); ++version) {
            if (const auto text = steps[version].text(Engine::Postgres); !text.empty())
                c.exec(std::string(text));
            c.prepare("UPDATE schema_version SET version = ?").with(version + 1).run();
        }
        c.exec("COMMIT");
    } catch (...) {
        try {
            c.exec("ROLLBACK");
        } catch (const DbError&) {
        }
        throw;
    }
}

int PgDatabase::schemaVersion()
{
    int version = 0;
    read([&](Connection& c) {
        auto s = c.prepare("SELECT version FROM schema_version");
        version = s.step() ? static_cast<int>(s.integer(0)) : 0;
        return true;
    });
    return version;
}

// m_open counts pooled and lent connections together. The place is claimed under the lock but the
// connection is opened outside it, so a slow connect does not hold up other threads; if it fails,
// the place is given back and a waiter woken.
std::unique_ptr<PgConnection> PgDatabase::acquire()
{
    {
        std::unique_lock lock(m_mutex);
        m_free.wait(lock, [&] { return !m_pool.empty() || m_open < m_limit; });
        if (!m_pool.empty()) {
            auto c = std::move(m_pool.back());
            m_pool.pop_back();
            return c;
        }
        ++m_open;
    }
    try {
        return std::make_unique<PgConnection>(m_url);
    } catch (...) {
        std::lock_guard lock(m_mutex);
        --m_open;
        m_free.notify_one();
        throw;
    }
}

void PgDatabase::release(std::unique_ptr<PgConnection> connection)
{
    {
        std::lock_guard lock(m_mutex);
        // A connection that lost its server is dropped; the next caller opens a fresh one.
        if (connection->healthy())
            m_pool.push_back(std::move(connection));
        else
            --m_open;
    }
    m_free.notify_one();
}

// The work may run up to kAttempts times, each in a new transaction, so whatever it changes
// outside the database must bear repeating. Returning false rolls back and counts as finished, not
// as a reason to retry.
void PgDatabase::transact(const std::function<bool(Connection&)>& work, const char* begin)
{
    // The range of the random pause grows with the attempt: up to 600 microseconds after the
    // third, and up to 2000 from the tenth on.
    std::minstd_rand jitter(std::random_device {}());
    for (int attempt = 1;; ++attempt) {
        auto connection = acquire();
        PgConnection& c = *connection;
        try {
            c.exec(begin);
            // COMMIT stays inside the try because PostgreSQL may report a serialization conflict
            // only at that point.
            c.exec(work(c) ? "COMMIT" : "ROLLBACK");
            release(std::move(connection));
            return;
        } catch (const DbError& e) {
            // A failing ROLLBACK is swallowed so that the first error, whose state decides on a
            // retry, is the one that counts.
            try {
                if (c.healthy())
                    c.exec("ROLLBACK");
            } catch (const DbError&) {
            }
            release(std::move(connection));
            if (!worthRetry(e) || attempt == kAttempts)
                throw;
        } catch (...) {
            try {
                if (c.healthy())
                    c.exec("ROLLBACK");
            } catch (const DbError&) {
            }
            release(std::move(connection));
            throw;
        }
        // Contenders that back off by different amounts stop colliding.
        std::this_thread::sleep_for(std::chrono::microseconds(
            std::uniform_int_distribution<int>(0, 200 * std::min(attempt, 10))(jitter)));
    }
}

void PgDatabase::read(const std::function<bool(Connection&)>& work)
{
    // A batch opened on another database object does not match, and its snapshot is left alone.
    if (t_reads && t_reads->db == this && t_reads->connection) {
        PgConnection& c = *t_reads->connection;
        try {
            work(c); // a read has nothing to keep or undo
        } catch (...) {
            // PostgreSQL refuses further statements in a transaction after an error. Clearing the
            // pointer sends the batch's later reads through transact(); the failed read itself is
            // not retried.
            t_reads->connection = nullptr;
            try {
                if (c.healthy())
                    c.exec("ROLLBACK");
            } catch (const DbError&) {
            }
            throw;
        }
        return;
    }
    transact(work, kBeginRead);
}

void PgDatabase::record(const std::function<bool(Connection&)>& work)
{
    transact(work, "BEGIN ISOLATION LEVEL READ COMMITTED");
}

void PgDatabase::readTogether(const std::function<void()>& body)
{
    auto connection = acquire();
    ReadBatch batch { this, nullptr };
    try {
        connection->exec(kBeginRead);
        batch.connection = connection.get();
    } catch (const DbError&) {
        // Each read then takes a transaction of its own.
    }
    // The batch lives on this stack frame, so the pointer is reset on both ways out of body().
    t_reads = &batch;
    try {
        body();
    } catch (...) {
        t_reads = nullptr;
        release(std::move(connection));
        throw;
    }
    t_reads = nullptr;
    try {
        // Nothing was written, so a failed COMMIT costs nothing and is ignored.
        if (batch.connection && connection->inTransaction())
            connection->exec("COMMIT");
    } catch (const DbError&) {
    }
    release(std::move(connection));
}

void PgDatabase::write(const std::function<bool(Connection&)>& work)
{
    transact(work, "BEGIN ISOLATION LEVEL SERIALIZABLE");
}

} // namespace xw
