// The PostgreSQL connection (libpq): statements prepared on the server once per connection,
// parameters and rows in text form.
#pragma once

#include "sql.h"

#include <map>
#include <memory>
#include <string>

struct pg_conn;

namespace xw {

class PgConnection final : public Connection {
public:
    // `url` is a libpq connection string, e.g. postgresql://user@host:5432/name.
    explicit PgConnection(const std::string& url);
    ~PgConnection() override;

    Engine engine() const override { return Engine::Postgres; }
    Statement prepare(std::string_view sql) override;
    void exec(const std::string& sql) override;
    int changes() const override { return m_changes; }
    bool inTransaction() const override;
    // False once the link to the server is lost; such a connection is not used again.
    bool healthy() const;

    void setChanges(int changes) { m_changes = changes; }
    pg_conn* handle() const { return m_conn; }

private:
    pg_conn* m_conn = nullptr;
    std::map<std::string, std::unique_ptr<Cursor>, std::less<>> m_cache;
    int m_changes = 0;
};

// `?` and `?N` parameters as PostgreSQL writes them ($1, $2...), outside quoted text.
std::string postgresParameters(std::string_view sql);
// The address without its password, fit for a message.
std::string redactedUrl(const std::string& url);

} // namespace xw
