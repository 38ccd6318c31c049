// The one SQLite file: schema migrations on open, a pool of connections, one transaction per call.
#pragma once

#include "sqlite.h"

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace xw {

class Database {
public:
    // Opens (creating when missing) and migrates the file; throws DbError when it cannot.
    explicit Database(std::string path, int connections = 4);
    ~Database();

    // Runs `work` inside one transaction and commits when it returns true, rolls back otherwise
    // (also when it throws). Writers are serialised in process so none waits on SQLite's busy
    // handler; readers run in parallel on WAL snapshots. Writers that arrive together share one
    // commit (each in its own savepoint), so a burst costs one flush to disk instead of one each;
    // write() returns only once its change is durable.
    void read(const std::function<bool(Connection&)>& work);
    void write(const std::function<bool(Connection&)>& work);

    // Batches for the server's workers. Inside `body`, every read() on this thread shares one
    // read transaction: one snapshot and one page cache, which SQLite throws away whenever
    // another connection has committed, so a batch reloads it once instead of once per request.
    void readTogether(const std::function<void()>& body);
    // Inside `body`, every write() on this thread runs in a savepoint of one transaction that is
    // committed once at the end: one flush to disk for the batch, and no thread waits for
    // another's commit. `body` always runs, also when the transaction cannot begin (each write
    // then fails). Returns why the batch was not committed, or nothing when it was.
    std::exception_ptr writeTogether(const std::function<void()>& body);
    // Runs `durable` once the writes made so far are on disk: at once outside writeTogether,
    // else after its commit; `failed` instead when that commit did not happen.
    void whenDurable(std::function<void()> durable, std::function<void()> failed);

    int schemaVersion();
    const std::string& path() const { return m_path; }

private:
    struct PendingWrite {
        const std::function<bool(Connection&)>* work;
        std::exception_ptr error;
        bool done = false;
    };

    // A connection of the pool, given back when the lease goes.
    class Lease {
    public:
        explicit Lease(Database& db)
            : m_db(db)
            , m_connection(db.acquire())
        {
        }
        ~Lease() { m_db.release(std::move(m_connection)); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Connection& connection() const { return *m_connection; }

    private:
        Database& m_db;
        std::unique_ptr<Connection> m_connection;
    };

    std::unique_ptr<Connection> open();
    void commitBatch(const std::vector<PendingWrite*>& batch);
    void migrate(Connection& connection);
    std::unique_ptr<Connection> acquire();
    void release(std::unique_ptr<Connection> connection);
    // One read transaction of its own.
    void transact(const std::function<bool(Connection&)>& work);
    void writeInBatch(const std::function<bool(Connection&)>& work);

    std::string m_path;
    std::mutex m_poolMutex;
    std::condition_variable m_poolFree;
    std::vector<std::unique_ptr<Connection>> m_pool;
    std::mutex m_writeMutex;
    std::mutex m_batchMutex;
    std::condition_variable m_batchDone;
    std::vector<PendingWrite*> m_waiting;
    bool m_committing = false;
};

} // namespace xw
