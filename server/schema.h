#pragma once

#include "sql.h"

#include <string_view>
#include <vector>

namespace xw {

// One step of the schema. Step n (1-based) brings a database from version n-1 to n. Never edit
// a released step; append a new one. An empty text is a step with nothing to do on that engine.
struct Migration {
    std::string_view sqlite;
    std::string_view postgres;
    std::string_view text(Engine engine) const;
};

const std::vector<Migration>& migrations();

} // namespace xw
