// Wall-clock helpers. The community lives in China: days and shown times use UTC+8 (no DST).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace xw {

using Clock = std::function<std::int64_t()>; // seconds since the Unix epoch

std::int64_t systemSeconds();
// Day number in UTC+8; a new day starts at 00:00 Beijing time.
std::int64_t localDay(std::int64_t unixSeconds);
// "HH:MM" in UTC+8.
std::string clockText(std::int64_t unixSeconds);
// "YYYY-MM-DD HH:MM" in UTC+8.
std::string dateTimeText(std::int64_t unixSeconds);
// "YYYY-MM-DD" in UTC+8.
std::string dateText(std::int64_t unixSeconds);

} // namespace xw
