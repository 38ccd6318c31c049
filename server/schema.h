#pragma once

#include <string_view>
#include <vector>

namespace xw {

// Migration n (1-based) brings the file from user_version n-1 to n. Never edit a released step;
// append a new one.
const std::vector<std::string_view>& schemaMigrations();

} // namespace xw
