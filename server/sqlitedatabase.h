// The one SQLite file: schema migrations on open, a pool of connections, group commit.
#pragma once

#include "database.h"
#include "sqlite.h"

#include <condition_variable>
#include <mutex>
#include <vector>

namespace xw {

class SqliteDatabase final : public Database {
public:
    // Opens (creating when missing) and migrates the file; throws DbError when it cannot.
    explicit SqliteDatabase(std::string path, int connections = 4);
    ~SqliteDatabase() override;

    Engine engine() const override { return Engine::Sqlite; }
    // Writers are serialised in process so none waits on SQLite's busy handler; readers run
    // in parallel on WAL snapshots. Writers that arrive together share one commit (each in its
    // own savepoint), so a burst costs one flush to disk instead of one each.
    void read(const std::function<bool(Connection&)>& work) override;
    void write(const std::function<bool(Connection&)>& work) override;

    // Inside `body`, every read() on this thread shares one read transaction: one snapshot and
    // one page cache, which SQLite throws away whenever another connection has committed, so
    // a batch reloads it once instead of once per request.
    void readTogether(const std::function<void()>& body) override;
    // Inside `body`, every write() on this thread runs in a savepoint of one transaction that
    // is committed once at the end: one flush to disk for the batch, and no thread waits for
    // another's commit. `body` always runs, also when the transaction cannot begin (each write
    // then fails).
    std::exception_ptr writeTogether(const std::function<void()>& body) override;
    // At once outside writeTogether, else after its commit.
    void whenDurable(std::function<void()> durable, std::function<void()> failed) override;
    bool batchesWrites() const override { return true; }

    int schemaVersion() override;
    std::string describe() const override { return m_path; }

private:
    struct PendingWrite {
        const std::function<bool(Connection&)>* work;
        std::exception_ptr error;
        bool done = false;
    };

    // A connection of the pool, given back when the lease goes.
    class Lease {
    public:
        explicit Lease(SqliteDatabase& db)
            : m_db(db)
            , m_connection(db.acquire())
        {
        }
        ~Lease() { m_db.release(std::move(m_connection)); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Connection& connection() const { return *m_connection; }

    private:
        SqliteDatabase& m_db;
        std::unique_ptr<SqliteConnection> m_connection;
    };

    std::unique_ptr<SqliteConnection> open();
    void commitBatch(const std::vector<PendingWrite*>& batch);
    void migrate(Connection& connection);
    std::unique_ptr<SqliteConnection> acquire();
    void release(std::unique_ptr<SqliteConnection> connection);
    // One read transaction of its own.
    void transact(const std::function<bool(Connection&)>& work);
    void writeInBatch(const std::function<bool(Connection&)>& work);

    std::string m_path;
    std::mutex m_poolMutex;
    std::condition_variable m_poolFree;
    std::vector<std::unique_ptr<SqliteConnection>> m_pool;
    std::mutex m_writeMutex;
    std::mutex m_batchMutex;
    std::condition_variable m_batchDone;
    std::vector<PendingWrite*> m_waiting;
    bool m_committing = false;
};

} // namespace xw
