// The parts of the HTTP layer that need no Boost: header and query look-ups, the file limit.
#include "httpserver.h"

#include <sys/resource.h>

#include <algorithm>
#include <cctype>

namespace xw {

namespace {

    // The size test comes first because std::equal reads as many characters of b as a has. The
    // casts keep bytes above 0x7F from reaching std::tolower as negative values, which is
    // undefined.
    bool sameLetters(std::string_view a, std::string_view b)
    {
        return a.size() == b.size()
            && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x))
                       == std::tolower(static_cast<unsigned char>(y));
               });
    }

    int hexValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        // Zero is a valid digit, so a non-digit needs a negative value; decoded() tests for it
        // before combining two digits.
        return -1;
    }

    // Form decoding: "+" is a space (in a query), "%XY" a byte; a broken escape stays as written.
    std::string decoded(std::string_view raw, bool plusIsSpace = true)
    {
        std::string out;
        out.reserve(raw.size());
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '+' && plusIsSpace) {
                out += ' ';
            } else if (raw[i] == '%' && i + 2 < raw.size() && hexValue(raw[i + 1]) >= 0
                && hexValue(raw[i + 2]) >= 0) {
                // The byte goes straight to the output and is not looked at again: "%2B" gives 2 *
                // 16 + 11 = 43, a plus sign that stays one.
                out += static_cast<char>(hexValue(raw[i + 1]) * 16 + hexValue(raw[i + 2]));
                i += 2;
            } else {
                out += raw[i];
            }
        }
        return out;
    }

} // namespace

void splitTarget(std::string_view target, HttpRequest& request)
{
    // Split before decoding, so an escaped "?", "&" or "=" stays data and separates nothing.
    const auto mark = target.find('?');
    request.path = decoded(target.substr(0, mark), false);
    if (mark == std::string_view::npos)
        return;
    auto query = target.substr(mark + 1);
    while (!query.empty()) {
        const auto amp = query.find('&');
        const auto pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (pair.empty())
            continue;
        const auto eq = pair.find('=');
        // Only the first "=" splits: "a=b=c" gives "a" and "b=c". Repeated keys are all kept, in
        // order.
        request.params.emplace_back(decoded(pair.substr(0, eq)),
            eq == std::string_view::npos ? std::string() : decoded(pair.substr(eq + 1)));
    }
}

std::string HttpRequest::header(std::string_view name) const
{
    for (const auto& [key, value] : headers) {
        if (sameLetters(key, name))
            return value;
    }
    return {};
}

// Tells a key sent without a value from an absent one, since param() returns "" for both. Unlike
// header names, keys must match in case.
bool HttpRequest::hasParam(std::string_view key) const
{
    return std::any_of(params.begin(), params.end(), [&](const auto& p) { return p.first == key; });
}

std::string HttpRequest::param(std::string_view key) const
{
    for (const auto& [k, v] : params) {
        if (k == key)
            return v;
    }
    return {};
}

std::size_t raiseOpenFileLimit()
{
    rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 1024;
    if (limit.rlim_cur < limit.rlim_max) {
        // Changed on a copy, so a failed setrlimit still reports the limit in force.
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    // An unlimited setting becomes 1048576, a finite number the caller can calculate with.
    return limit.rlim_cur == RLIM_INFINITY ? std::size_t(1) << 20
                                           : static_cast<std::size_t>(limit.rlim_cur);
}

} // namespace xw
