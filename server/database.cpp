/*
 * Chooses the engine by the target's prefix alone: whatever doesn't start with a PostgreSQL
 * scheme, even a mistyped one, is opened as a SQLite path.
 */
#include "database.h"

#include "pgdatabase.h"
#include "sqlitedatabase.h"

namespace xw {

bool isPostgresTarget(const std::string& target)
{
    return target.rfind("postgresql://", 0) == 0 || target.rfind("postgres://", 0) == 0;
}

std::unique_ptr<Database> openDatabase(const std::string& target, int connections)
{
    if (isPostgresTarget(target))
        return std::make_unique<PgDatabase>(target, connections);
    return std::make_unique<SqliteDatabase>(target, connections);
}

} // namespace xw
