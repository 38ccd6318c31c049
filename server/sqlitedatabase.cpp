#include "sqlitedatabase.h"

#include "schema.h"

#include <sqlite3.h>

#include <stdexcept>
#include <utility>

namespace xw {

namespace {

    // The batch the current thread is running, if any (readTogether / writeTogether).
    struct Batch {
        const SqliteDatabase* db;
        Connection* connection; // null once its transaction is gone (or never began)
        bool writes;
        std::exception_ptr ended; // why the transaction is gone
        std::vector<std::pair<std::function<void()>, std::function<void()>>> afterCommit;
    };
    thread_local Batch* t_batch = nullptr;

    // Transaction control on the hot paths, from the connection's statement cache: parsing
    // "SAVEPOINT" thousands of times a second is not free.
    void run(Connection& c, std::string_view sql) { c.prepare(sql).run(); }

    struct BatchScope {
        explicit BatchScope(Batch& batch) { t_batch = &batch; }
        ~BatchScope() { t_batch = nullptr; }
    };

} // namespace

SqliteDatabase::SqliteDatabase(std::string path, int connections)
    : m_path(std::move(path))
{
    auto first = open();
    // A file that is not SQLite fails here, with a clear message, before anything is served.
    const auto mode = [&] {
        auto stmt = first->prepare("PRAGMA journal_mode=WAL");
        return stmt.step() ? stmt.text(0) : std::string();
    }();
    if (mode != "wal")
        throw DbError("cannot switch " + m_path + " to WAL mode", SQLITE_ERROR);
    migrate(*first);
    m_pool.push_back(std::move(first));
    for (int i = 1; i < connections; ++i)
        m_pool.push_back(open());
}

SqliteDatabase::~SqliteDatabase() = default;

std::unique_ptr<SqliteConnection> SqliteDatabase::open()
{
    auto connection = std::make_unique<SqliteConnection>(m_path);
    // FULL: an acknowledged write survives a power cut, not only a crash of this process.
    connection->exec("PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON; PRAGMA trusted_schema=OFF;");
    return connection;
}

void SqliteDatabase::migrate(Connection& connection)
{
    std::lock_guard lock(m_writeMutex);
    const auto& steps = migrations();
    auto current = [&] {
        auto stmt = connection.prepare("PRAGMA user_version");
        return stmt.step() ? stmt.integer(0) : 0;
    }();
    if (current > static_cast<std::int64_t>(steps.size()))
        throw DbError(m_path + " was written by a newer xingwan-server (schema "
                + std::to_string(current) + ")",
            SQLITE_ERROR);
    for (auto version = current; version < static_cast<std::int64_t>(steps.size()); ++version) {
        connection.exec("BEGIN IMMEDIATE");
        try {
            if (const auto text = steps[version].text(Engine::Sqlite); !text.empty())
                connection.exec(std::string(text));
            connection.exec("PRAGMA user_version=" + std::to_string(version + 1));
            connection.exec("COMMIT");
        } catch (...) {
            connection.exec("ROLLBACK");
            throw;
        }
    }
}

int SqliteDatabase::schemaVersion()
{
    int version = 0;
    read([&](Connection& c) {
        auto stmt = c.prepare("PRAGMA user_version");
        version = stmt.step() ? static_cast<int>(stmt.integer(0)) : 0;
        return true;
    });
    return version;
}

std::unique_ptr<SqliteConnection> SqliteDatabase::acquire()
{
    std::unique_lock lock(m_poolMutex);
    m_poolFree.wait(lock, [&] { return !m_pool.empty(); });
    auto connection = std::move(m_pool.back());
    m_pool.pop_back();
    return connection;
}

void SqliteDatabase::release(std::unique_ptr<SqliteConnection> connection)
{
    {
        std::lock_guard lock(m_poolMutex);
        m_pool.push_back(std::move(connection));
    }
    m_poolFree.notify_one();
}

void SqliteDatabase::read(const std::function<bool(Connection&)>& work)
{
    if (t_batch && t_batch->db == this && t_batch->connection) {
        work(*t_batch->connection); // a read has nothing to keep or undo
        return;
    }
    transact(work);
}

void SqliteDatabase::readTogether(const std::function<void()>& body)
{
    Lease lease(*this);
    Connection& c = lease.connection();
    Batch batch { this, nullptr, false, nullptr, {} };
    try {
        run(c, "BEGIN");
        batch.connection = &c;
    } catch (const DbError&) {
        // Each read then takes a transaction of its own.
    }
    {
        BatchScope scope(batch);
        body();
    }
    try {
        if (c.inTransaction())
            run(c, "COMMIT");
    } catch (const DbError&) {
        try {
            c.exec("ROLLBACK");
        } catch (const DbError&) {
        }
    }
}

std::exception_ptr SqliteDatabase::writeTogether(const std::function<void()>& body)
{
    std::lock_guard writeLock(m_writeMutex);
    Lease lease(*this);
    Connection& c = lease.connection();
    Batch batch { this, nullptr, true, nullptr, {} };
    try {
        run(c, "BEGIN IMMEDIATE");
        batch.connection = &c;
    } catch (const DbError&) {
        // No write of this batch can be kept: each one fails below with this error.
        batch.ended = std::current_exception();
    }
    {
        BatchScope scope(batch);
        body();
    }
    // SQLite may have ended the transaction itself (a full disk, an I/O error): then nothing
    // of the batch was kept.
    std::exception_ptr failure = batch.ended;
    if (!failure && !c.inTransaction())
        failure
            = std::make_exception_ptr(DbError("the batch's transaction has ended", SQLITE_ABORT));
    if (!failure) {
        try {
            run(c, "COMMIT");
        } catch (const DbError&) {
            failure = std::current_exception();
        }
    }
    if (failure && c.inTransaction()) {
        try {
            c.exec("ROLLBACK");
        } catch (const DbError&) {
        }
    }
    for (auto& [durable, failed] : batch.afterCommit)
        failure ? failed() : durable();
    return failure;
}

void SqliteDatabase::writeInBatch(const std::function<bool(Connection&)>& work)
{
    Connection* c = t_batch->connection;
    if (c && !c->inTransaction()) {
        t_batch->connection = c = nullptr;
        t_batch->ended
            = std::make_exception_ptr(DbError("the batch's transaction has ended", SQLITE_ABORT));
    }
    if (!c)
        std::rethrow_exception(t_batch->ended);
    run(*c, "SAVEPOINT one_write");
    try {
        const bool keep = work(*c);
        if (!keep)
            run(*c, "ROLLBACK TO one_write");
        run(*c, "RELEASE one_write");
    } catch (...) {
        // The writes before this one are kept unless SQLite ended the transaction.
        if (c->inTransaction()) {
            c->exec("ROLLBACK TO one_write; RELEASE one_write");
        } else {
            t_batch->connection = nullptr;
            t_batch->ended = std::current_exception();
        }
        throw;
    }
}

void SqliteDatabase::whenDurable(std::function<void()> durable, std::function<void()> failed)
{
    if (t_batch && t_batch->db == this && t_batch->writes)
        t_batch->afterCommit.emplace_back(std::move(durable), std::move(failed));
    else
        durable();
}

// Group commit: the first writer to find no commit running takes everything waiting (itself
// included) into one transaction; the others wait for it and then either find their change
// done or lead the next batch.
void SqliteDatabase::write(const std::function<bool(Connection&)>& work)
{
    if (t_batch && t_batch->db == this) {
        if (!t_batch->writes)
            throw std::logic_error("write() inside readTogether()");
        return writeInBatch(work);
    }
    constexpr std::size_t kMaxBatch = 64;
    PendingWrite mine { &work, nullptr };
    std::unique_lock lock(m_batchMutex);
    m_waiting.push_back(&mine);
    while (!mine.done) {
        if (m_committing) {
            m_batchDone.wait(lock);
            continue;
        }
        m_committing = true;
        const auto take = std::min(kMaxBatch, m_waiting.size());
        std::vector<PendingWrite*> batch(m_waiting.begin(), m_waiting.begin() + take);
        m_waiting.erase(m_waiting.begin(), m_waiting.begin() + take);
        lock.unlock();
        commitBatch(batch);
        lock.lock();
        for (auto* p : batch)
            p->done = true;
        m_committing = false;
        m_batchDone.notify_all();
    }
    if (mine.error)
        std::rethrow_exception(mine.error);
}

void SqliteDatabase::commitBatch(const std::vector<PendingWrite*>& batch)
{
    const auto failure = writeTogether([&] {
        for (auto* p : batch) {
            try {
                write(*p->work);
            } catch (...) {
                p->error = std::current_exception();
            }
        }
    });
    for (auto* p : batch) {
        if (failure && !p->error)
            p->error = failure;
    }
}

void SqliteDatabase::transact(const std::function<bool(Connection&)>& work)
{
    Lease lease(*this);
    Connection& connection = lease.connection();
    run(connection, "BEGIN");
    try {
        run(connection, work(connection) ? "COMMIT" : "ROLLBACK");
    } catch (...) {
        try {
            connection.exec("ROLLBACK");
        } catch (const DbError&) {
            // Nothing left to roll back: SQLite already ended the transaction.
        }
        throw;
    }
}

} // namespace xw
