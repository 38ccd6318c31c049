// Which listening addresses keep traffic on this machine.
#pragma once

#include <string>
#include <vector>

namespace xw {

// True for "localhost" and for addresses that parse as IPv4 127.0.0.0/8, IPv6 ::1 or an IPv4
// loopback mapped into IPv6. Names are never trusted by their look: "127.evil.example" is not.
bool isLoopbackHost(const std::string& host);

// The address as written when it is a numeric IPv4 or IPv6 address (IPv4 mapped into IPv6 as
// plain IPv4), else nothing.
std::string canonicalAddress(const std::string& text);

// Who sent a request: the socket's peer, unless that peer is one of `trustedProxies`; then the
// address the proxy put last in X-Forwarded-For (a client can write the header too, but only
// the proxy appends after it). A forwarded value that is no address leaves the peer.
std::string clientAddress(const std::string& peer, const std::string& forwardedFor,
    const std::vector<std::string>& trustedProxies);

} // namespace xw
