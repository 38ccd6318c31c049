#pragma once

#include "sql.h"

#include <string_view>
#include <vector>

namespace xw {

// Migration n (1-based) brings a database from schema version n-1 to n. Never edit a released
// step; append a new one. Each engine has its own list, describing the same tables.
const std::vector<std::string_view>& schemaMigrations(Engine engine);
const std::vector<std::string_view>& sqliteMigrations();
const std::vector<std::string_view>& postgresMigrations(); // schema_postgres.cpp

} // namespace xw
