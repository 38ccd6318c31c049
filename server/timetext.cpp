/*
 * Moves Unix seconds forward by one fixed offset and then treats the result as UTC, so day numbers
 * and all the texts agree on midnight whatever time zone the host is set to.
 */
#include "timetext.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace xw {

namespace {

    constexpr std::int64_t kOffset = 8 * 3600;

    std::tm localParts(std::int64_t unixSeconds)
    {
        const std::time_t shifted = static_cast<std::time_t>(unixSeconds + kOffset);
        std::tm parts {};
        gmtime_r(&shifted, &parts);
        return parts;
    }

} // namespace

std::int64_t systemSeconds()
{
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t localDay(std::int64_t unixSeconds)
{
    const std::int64_t local = unixSeconds + kOffset;
    // Integer division truncates toward zero, so negative values are rounded down by hand: local
    // -1 gives -((1 + 86399) / 86400) = -1, where a plain division would put it into day 0.
    return local >= 0 ? local / 86400 : -((-local + 86399) / 86400);
}

std::string clockText(std::int64_t unixSeconds)
{
    const auto p = localParts(unixSeconds);
    char out[64];
    std::snprintf(out, sizeof out, "%02d:%02d", p.tm_hour, p.tm_min);
    return out;
}

std::string dateTimeText(std::int64_t unixSeconds)
{
    const auto p = localParts(unixSeconds);
    char out[64];
    std::snprintf(out, sizeof out, "%04d-%02d-%02d %02d:%02d", p.tm_year + 1900, p.tm_mon + 1,
        p.tm_mday, p.tm_hour, p.tm_min);
    return out;
}

std::string dateText(std::int64_t unixSeconds)
{
    const auto p = localParts(unixSeconds);
    char out[64];
    std::snprintf(out, sizeof out, "%04d-%02d-%02d", p.tm_year + 1900, p.tm_mon + 1, p.tm_mday);
    return out;
}

} // namespace xw
