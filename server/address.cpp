/*
 * Parses numeric addresses with inet_pton, never by a name lookup, and brings them to one spelling
 * so that they can be compared as strings. clientAddress rests on canonicalAddress for both the
 * peer and the forwarded value.
 */
#include "address.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

namespace xw {

bool isLoopbackHost(const std::string& host)
{
    if (host == "localhost")
        return true;
    in_addr v4 {};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6 {};
    if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) {
        if (IN6_IS_ADDR_LOOPBACK(&v6))
            return true;
        return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
    }
    return false;
}

std::string canonicalAddress(const std::string& text)
{
    char out[INET6_ADDRSTRLEN] = {};
    in_addr v4 {};
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1)
        return inet_ntop(AF_INET, &v4, out, sizeof out) ? out : std::string();
    in6_addr v6 {};
    if (inet_pton(AF_INET6, text.c_str(), &v6) != 1)
        return {};
    if (IN6_IS_ADDR_V4MAPPED(&v6)) {
        std::memcpy(&v4, v6.s6_addr + 12, 4);
        return inet_ntop(AF_INET, &v4, out, sizeof out) ? out : std::string();
    }
    return inet_ntop(AF_INET6, &v6, out, sizeof out) ? out : std::string();
}

std::string clientAddress(const std::string& peer, const std::string& forwardedFor,
    const std::vector<std::string>& trustedProxies)
{
    const auto self = canonicalAddress(peer);
    // The comparison is textual, so entries of trustedProxies must already be in canonical form.
    if (forwardedFor.empty()
        || std::find(trustedProxies.begin(), trustedProxies.end(), self) == trustedProxies.end())
        return self.empty() ? peer : self;
    const auto comma = forwardedFor.rfind(',');
    auto last = forwardedFor.substr(comma == std::string::npos ? 0 : comma + 1);
    const auto first = last.find_first_not_of(" \t");
    const auto end = last.find_last_not_of(" \t");
    last = first == std::string::npos ? std::string() : last.substr(first, end - first + 1);
    const auto forwarded = canonicalAddress(last);
    return forwarded.empty() ? self : forwarded;
}

} // namespace xw
