// The SQLite connection: statements prepared once and kept per connection.
#pragma once

#include "sql.h"

#include <map>
#include <memory>
#include <string>

// Declares the SQLite side of Connection, naming the C handle without pulling in sqlite3.h.
struct sqlite3;

namespace xw {

class SqliteConnection final : public Connection {
public:
    explicit SqliteConnection(const std::string& path);
    ~SqliteConnection() override;

    Engine engine() const override { return Engine::Sqlite; }
    Statement prepare(std::string_view sql) override;
    void exec(const std::string& sql) override;
    int changes() const override;
    bool inTransaction() const override;

private:
    sqlite3* m_db = nullptr;
    // Keyed by exact SQL text and emptied only on destruction, so pass values as parameters.
    // Statements point at these cursors.
    std::map<std::string, std::unique_ptr<Cursor>, std::less<>> m_cache;
};

} // namespace xw
