/*
 * Runs the serve command: reads the options, refuses unusable combinations, then binds and serves
 * until a stop signal or an error. Wrong usage returns 2, a failure while starting or serving
 * returns 1, and an orderly stop returns 0. Signals are blocked before the server is built, and a
 * waiting thread turns them into a call to stop().
 */
#include "address.h"
#include "args.h"
#include "commands.h"
#include "server.h"

#include <csignal>
#include <pthread.h>

#include <atomic>
#include <iostream>
#include <thread>

namespace xw {

int serveCommand(const std::vector<std::string>& argv)
{
    Args args(argv,
        { "--db", "--port", "--host", "--tls-cert", "--tls-key", "--threads", "--trusted-proxy",
            "--memory-budget", "--move-timeout" },
        {});
    ServerOptions options;
    // The -1 only fills the field when parsing fails; the args.ok() test below returns before it
    // can be used. Port 0 lets the system choose a free port.
    options.port = static_cast<int>(args.integer("--port", 0, 65535, 8787).value_or(-1));
    options.threads = static_cast<int>(args.integer("--threads", 1, 256, 2).value_or(-1));
    const auto budget = args.integer("--memory-budget", 16, 1 << 20, 1024);
    const auto moveTimeout = args.integer("--move-timeout", 10, 7 * 86400, 600);
    if (!args.ok() || !args.positionals().empty()) {
        std::cerr << "xingwan-server: " << (args.ok() ? "serve takes no NAME" : args.error())
                  << "\nusage: xingwan-server serve --db PATH [--port N] [--host ADDR] "
                     "[--tls-cert FILE --tls-key FILE] [--threads N] "
                     "[--trusted-proxy ADDR[,ADDR...]] [--memory-budget MIB] "
                     "[--move-timeout SECONDS]\n";
        return 2;
    }
    // The budget is given in MiB and kept in bytes: 1024 becomes 1073741824. Both dereferences
    // rely on the check above.
    options.limits.memoryBudget = static_cast<std::size_t>(*budget) << 20;
    options.service.moveTimeout = *moveTimeout;
    if (const auto proxies = args.value("--trusted-proxy")) {
        std::string_view rest = *proxies;
        while (!rest.empty()) {
            const auto comma = rest.find(',');
            const std::string item(rest.substr(0, comma));
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
            const auto address = canonicalAddress(item);
            if (address.empty()) {
                std::cerr << "xingwan-server: --trusted-proxy takes numeric addresses, not '"
                          << item << "'\n";
                return 2;
            }
            options.trustedProxies.push_back(address);
        }
    }
    if (!args.value("--db")) {
        std::cerr << "xingwan-server: serve needs --db PATH\n";
        return 2;
    }
    options.dbPath = *args.value("--db");
    options.host = args.value("--host").value_or("127.0.0.1");
    options.tlsCert = args.value("--tls-cert").value_or("");
    options.tlsKey = args.value("--tls-key").value_or("");
    // An empty path counts as not given, so exactly one filled path is refused.
    if (options.tlsCert.empty() != options.tlsKey.empty()) {
        std::cerr << "xingwan-server: --tls-cert and --tls-key must be given together\n";
        return 2;
    }
    // Tokens and passwords must not cross a network in the clear.
    if (!isLoopbackHost(options.host) && options.tlsCert.empty()) {
        std::cerr << "xingwan-server: plain HTTP is only served on a loopback address; give "
                     "--tls-cert and --tls-key to listen on "
                  << options.host << "\n";
        return 2;
    }

    // SIGINT and SIGTERM are taken by one waiting thread, never by a handler in the middle of
    // a request; every thread started from here on inherits the blocked mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // sigwait needs these signals blocked, and this must come before the server is built so that
    // its threads inherit the mask.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the client has closed then fails with an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    try {
        Server server(options);
        server.bind();
        std::atomic<bool> finished { false };
        std::thread waiter([&] {
            int signal = 0;
            sigwait(&stopSignals, &signal);
            if (finished)
                return;
            server.stop(); // also seen when the loop has not started yet
        });
        // Printed after bind, so it can show the port actually chosen.
        std::cout << "listening on " << server.boundAddress() << std::endl;
        const bool served = server.run();
        // Set before the wake-up signal, so the waiter sees that serving is over and returns
        // without calling stop().
        finished = true;
        pthread_kill(waiter.native_handle(), SIGTERM); // wakes the waiter when no signal came
        waiter.join();
        if (!served) {
            std::cerr << "xingwan-server: serving stopped with an error\n";
            return 1;
        }
    } catch (const std::exception& e) {
        std::cerr << "xingwan-server: " << e.what() << std::endl;
        return 1;
    }
    std::cerr << "xingwan-server: stopped" << std::endl;
    return 0;
}

} // namespace xw
