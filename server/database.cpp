#include "database.h"

#include "schema.h"

#include <sqlite3.h>

#include <stdexcept>
#include <utility>

namespace xw {

namespace {

    // The batch the current thread is running, if any (readTogether / writeTogether).
    struct Batch {
        const Database* db;
        Connection* connection; // null when its transaction could not begin
        bool writes;
        std::vector<std::pair<std::function<void()>, std::function<void()>>> afterCommit;
    };
    thread_local Batch* t_batch = nullptr;

    struct BatchScope {
        explicit BatchScope(Batch& batch) { t_batch = &batch; }
        ~BatchScope() { t_batch = nullptr; }
    };

} // namespace

Database::Database(std::string path, int connections)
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

Database::~Database() = default;

std::unique_ptr<Connection> Database::open()
{
    auto connection = std::make_unique<Connection>(m_path);
    // FULL: an acknowledged write survives a power cut, not only a crash of this process.
    connection->exec("PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON; PRAGMA trusted_schema=OFF;");
    return connection;
}

void Database::migrate(Connection& connection)
{
    std::lock_guard lock(m_writeMutex);
    const auto& steps = schemaMigrations();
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
            connection.exec(std::string(steps[version]));
            connection.exec("PRAGMA user_version=" + std::to_string(version + 1));
            connection.exec("COMMIT");
        } catch (...) {
            connection.exec("ROLLBACK");
            throw;
        }
    }
}

int Database::schemaVersion()
{
    int version = 0;
    read([&](Connection& c) {
        auto stmt = c.prepare("PRAGMA user_version");
        version = stmt.step() ? static_cast<int>(stmt.integer(0)) : 0;
        return true;
    });
    return version;
}

std::unique_ptr<Connection> Database::acquire()
{
    std::unique_lock lock(m_poolMutex);
    m_poolFree.wait(lock, [&] { return !m_pool.empty(); });
    auto connection = std::move(m_pool.back());
    m_pool.pop_back();
    return connection;
}

void Database::release(std::unique_ptr<Connection> connection)
{
    {
        std::lock_guard lock(m_poolMutex);
        m_pool.push_back(std::move(connection));
    }
    m_poolFree.notify_one();
}

void Database::read(const std::function<bool(Connection&)>& work)
{
    if (t_batch && t_batch->db == this && t_batch->connection) {
        work(*t_batch->connection); // a read has nothing to keep or undo
        return;
    }
    transact(false, work);
}

void Database::readTogether(const std::function<void()>& body)
{
    Lease lease(*this);
    Connection& c = lease.connection();
    Batch batch { this, nullptr, false, {} };
    try {
        c.exec("BEGIN");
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
            c.exec("COMMIT");
    } catch (const DbError&) {
        try {
            c.exec("ROLLBACK");
        } catch (const DbError&) {
        }
    }
}

void Database::writeTogether(const std::function<void()>& body)
{
    std::lock_guard writeLock(m_writeMutex);
    Lease lease(*this);
    Connection& c = lease.connection();
    Batch batch { this, nullptr, true, {} };
    try {
        c.exec("BEGIN IMMEDIATE");
        batch.connection = &c;
    } catch (const DbError&) {
        // No write of this batch can be kept: each one fails below.
    }
    {
        BatchScope scope(batch);
        body();
    }
    bool committed = false;
    try {
        // SQLite may have ended the transaction itself (a full disk, an I/O error): then
        // nothing of the batch was kept.
        if (batch.connection && c.inTransaction()) {
            c.exec("COMMIT");
            committed = true;
        }
    } catch (const DbError&) {
    }
    if (!committed && c.inTransaction()) {
        try {
            c.exec("ROLLBACK");
        } catch (const DbError&) {
        }
    }
    for (auto& [durable, failed] : batch.afterCommit)
        committed ? durable() : failed();
}

void Database::writeInBatch(const std::function<bool(Connection&)>& work)
{
    Connection* c = t_batch->connection;
    if (!c || !c->inTransaction()) {
        t_batch->connection = nullptr;
        throw DbError("the batch's transaction has ended", SQLITE_ABORT);
    }
    c->exec("SAVEPOINT one_write");
    try {
        const bool keep = work(*c);
        c->exec(keep ? "RELEASE one_write" : "ROLLBACK TO one_write; RELEASE one_write");
    } catch (...) {
        // The writes before this one are kept unless SQLite ended the transaction.
        if (c->inTransaction())
            c->exec("ROLLBACK TO one_write; RELEASE one_write");
        else
            t_batch->connection = nullptr;
        throw;
    }
}

void Database::whenDurable(std::function<void()> durable, std::function<void()> failed)
{
    if (t_batch && t_batch->db == this && t_batch->writes)
        t_batch->afterCommit.emplace_back(std::move(durable), std::move(failed));
    else
        durable();
}

// Group commit: the first writer to find no commit running takes everything waiting (itself
// included) into one transaction; the others wait for it and then either find their change
// done or lead the next batch.
void Database::write(const std::function<bool(Connection&)>& work)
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

void Database::commitBatch(const std::vector<PendingWrite*>& batch)
{
    std::lock_guard writeLock(m_writeMutex);
    Lease lease(*this);
    Connection& c = lease.connection();
    const auto failAll = [&](std::exception_ptr error) {
        for (auto* p : batch) {
            if (!p->error)
                p->error = error;
        }
        try {
            if (c.inTransaction())
                c.exec("ROLLBACK");
        } catch (const DbError&) {
        }
    };
    try {
        c.exec("BEGIN IMMEDIATE");
        for (auto* p : batch) {
            c.exec("SAVEPOINT one_write");
            try {
                const bool keep = (*p->work)(c);
                c.exec(keep ? "RELEASE one_write" : "ROLLBACK TO one_write; RELEASE one_write");
            } catch (...) {
                p->error = std::current_exception();
                // The writes before this one are kept unless SQLite ended the transaction.
                if (!c.inTransaction())
                    return failAll(p->error);
                c.exec("ROLLBACK TO one_write; RELEASE one_write");
            }
        }
        c.exec("COMMIT");
    } catch (...) {
        failAll(std::current_exception());
    }
}

void Database::transact(bool writes, const std::function<bool(Connection&)>& work)
{
    Lease lease(*this);
    Connection& connection = lease.connection();
    connection.exec(writes ? "BEGIN IMMEDIATE" : "BEGIN");
    try {
        connection.exec(work(connection) ? "COMMIT" : "ROLLBACK");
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
