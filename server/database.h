// Where the community's data lives: one SQLite file on one machine, or a PostgreSQL database
// that several server instances share. Every call runs in a transaction of its own.
#pragma once

#include "sql.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>

namespace xw {

class Database {
public:
    virtual ~Database() = default;
    virtual Engine engine() const = 0;

    // Runs `work` inside one transaction and commits when it returns true, rolls back otherwise
    // (also when it throws). write() returns only once its change is durable. `work` may run
    // more than once when the engine asks for a retry, so it must start from scratch each time.
    virtual void read(const std::function<bool(Connection&)>& work) = 0;
    virtual void write(const std::function<bool(Connection&)>& work) = 0;
    // A write that needs no protection from concurrent writers (upserts whose order does not
    // matter, such as who was seen when): no serializable isolation, no retries.
    virtual void record(const std::function<bool(Connection&)>& work) { write(work); }

    // Batches for the server's workers, where the engine gains from them: inside `body`,
    // reads may share one transaction and writes one commit. Returns why a write batch was
    // not committed, or nothing when it was.
    virtual void readTogether(const std::function<void()>& body) { body(); }
    virtual std::exception_ptr writeTogether(const std::function<void()>& body)
    {
        body();
        return nullptr;
    }
    // Runs `durable` once the writes made so far are durable, `failed` when they never will be.
    virtual void whenDurable(std::function<void()> durable, std::function<void()> failed)
    {
        (void)failed;
        durable();
    }
    // Whether writes gain from being run one after another in batches (one writer thread),
    // or should run side by side.
    virtual bool batchesWrites() const { return false; }

    virtual int schemaVersion() = 0;
    // Where the data is, for messages: a file path, or an address without its password.
    virtual std::string describe() const = 0;
};

// A PostgreSQL address (postgresql://... or postgres://...) or else a SQLite file path.
bool isPostgresTarget(const std::string& target);
// Opens and migrates the database; throws DbError when it cannot.
std::unique_ptr<Database> openDatabase(const std::string& target, int connections = 4);

} // namespace xw
