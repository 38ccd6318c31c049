// The reference: a bare handler on the same library and settings as the stand-in (Beast,
// kept alive, TCP_NODELAY), answering every request with one fixed body at once.
#pragma once

#include <memory>
#include <string>

namespace xwbench {

class BareServer {
public:
    BareServer(std::string body, int ioThreads);
    ~BareServer();
    int bind(); // on 127.0.0.1, any free port
    void run(); // until the process ends

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace xwbench
