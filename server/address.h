// Which listening addresses keep traffic on this machine.
#pragma once

#include <string>

namespace xw {

// True for "localhost" and for addresses that parse as IPv4 127.0.0.0/8, IPv6 ::1 or an IPv4
// loopback mapped into IPv6. Names are never trusted by their look: "127.evil.example" is not.
bool isLoopbackHost(const std::string& host);

} // namespace xw
