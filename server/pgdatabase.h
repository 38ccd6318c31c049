// A PostgreSQL database shared by any number of server instances: a pool of connections,
// schema migrations under a lock, serializable writes retried when PostgreSQL asks.
#pragma once

#include "database.h"
#include "postgres.h"

#include <condition_variable>
#include <mutex>
#include <vector>

namespace xw {

class PgDatabase final : public Database {
public:
    // Connects and migrates; throws DbError when it cannot. Connections beyond the first are
    // opened as the load asks for them, up to `connections`.
    PgDatabase(std::string url, int connections);
    ~PgDatabase() override;

    Engine engine() const override { return Engine::Postgres; }
    // Reads see one snapshot (repeatable read). Writes are serializable: the economy's rules
    // hold when instances sell the last item or redeem one code at the same moment, because
    // PostgreSQL aborts all but one of the conflicting transactions and the others run again.
    void read(const std::function<bool(Connection&)>& work) override;
    void write(const std::function<bool(Connection&)>& work) override;
    // Inside `body`, reads on this thread share one snapshot: one BEGIN and one COMMIT for the
    // batch instead of a round trip pair per request. A read that fails ends the shared
    // transaction; the reads after it take their own.
    void readTogether(const std::function<void()>& body) override;
    void record(const std::function<bool(Connection&)>& work) override;

    int schemaVersion() override;
    std::string describe() const override { return redactedUrl(m_url); }

private:
    void migrate(Connection& connection);
    std::unique_ptr<PgConnection> acquire();
    void release(std::unique_ptr<PgConnection> connection);
    void transact(const std::function<bool(Connection&)>& work, const char* begin);

    std::string m_url;
    int m_limit;
    int m_open = 0;
    std::mutex m_mutex;
    std::condition_variable m_free;
    std::vector<std::unique_ptr<PgConnection>> m_pool;
};

} // namespace xw
