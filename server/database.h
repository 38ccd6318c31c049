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

    int schemaVersion();
    const std::string& path() const { return m_path; }

private:
    struct PendingWrite {
        const std::function<bool(Connection&)>* work;
        std::exception_ptr error;
        bool done = false;
    };

    std::unique_ptr<Connection> open();
    void commitBatch(const std::vector<PendingWrite*>& batch);
    void migrate(Connection& connection);
    std::unique_ptr<Connection> acquire();
    void release(std::unique_ptr<Connection> connection);
    void transact(bool writes, const std::function<bool(Connection&)>& work);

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
