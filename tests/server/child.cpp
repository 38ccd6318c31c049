/*
 * Starts the server executable with fork and execv and hands its output and exit code back to the
 * tests. runServerCommand feeds input, collects both output streams and waits for the end, while
 * Child leaves the process running so that a test can read its lines, signal it and wait for it.
 * Both start it through spawn, which puts the given descriptors on the standard streams. Child
 * keeps unread output in m_buffer, which readLine and stdoutRest share.
 */
#include "child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace xwtest {

namespace {

    using Clock = std::chrono::steady_clock;

    std::vector<char*> argvOf(const std::string& binary, const std::vector<std::string>& args,
        std::vector<std::string>& storage)
    {
        // The argv pointers point into storage, so it must be complete before they are taken and
        // must outlive the execv call.
        storage.clear();
        storage.push_back(binary);
        storage.insert(storage.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& s : storage)
            argv.push_back(s.data());
        argv.push_back(nullptr);
        return argv;
    }

    pid_t spawn(const std::vector<std::string>& args, int in, int out, int err)
    {
        // Built before fork, so that the child makes only system calls: allocating there could
        // deadlock if another thread held the heap lock.
        std::vector<std::string> storage;
        auto argv = argvOf(serverBinary(), args, storage);
        const pid_t pid = fork();
        if (pid == 0) {
            // The copies made by dup2 lose close-on-exec, so they survive execv while the original
            // pipe ends close. An err of 2 stays as it is, and the child then shares the test's
            // standard error.
            dup2(in, 0);
            dup2(out, 1);
            dup2(err, 2);
            execv(argv[0], argv.data());
            // Reached only when execv fails; _exit skips the exit handlers and buffered output
            // copied from the test process.
            _exit(127);
        }
        return pid;
    }

    int decode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

} // namespace

std::string serverBinary()
{
    const char* bin = std::getenv("KL_SERVER_BIN");
    if (!bin || !*bin)
        throw std::runtime_error("KL_SERVER_BIN is not set");
    return bin;
}

Finished runServerCommand(
    const std::vector<std::string>& args, const std::string& input, std::chrono::seconds limit)
{
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC))
        throw std::runtime_error("pipe failed");
    const pid_t pid = spawn(args, in[0], out[1], err[1]);
    // The parent must drop its copies of the child's ends: with out[1] or err[1] open here, the
    // loop below would never see end of file.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (!input.empty() && write(in[1], input.data(), input.size()) < 0)
        throw std::runtime_error("write to child failed");
    close(in[1]);
    Finished f;
    const auto deadline = Clock::now() + limit;
    pollfd fds[2] = { { out[0], POLLIN, 0 }, { err[0], POLLIN, 0 } };
    int open = 2;
    // Waking every 100 ms lets the deadline be checked even while the child is silent.
    while (open > 0 && Clock::now() < deadline) {
        if (poll(fds, 2, 100) <= 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP)))
                continue;
            char buf[4096];
            const auto n = read(fds[i].fd, buf, sizeof buf);
            if (n <= 0) {
                close(fds[i].fd);
                // poll skips negative descriptors, so a finished stream can stay in the array.
                fds[i].fd = -1;
                --open;
            } else {
                (i == 0 ? f.out : f.err).append(buf, static_cast<std::size_t>(n));
            }
        }
    }
    if (open > 0)
        kill(pid, SIGKILL);
    for (auto& fd : fds) {
        if (fd.fd >= 0)
            close(fd.fd);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    f.code = decode(status);
    return f;
}

Child::Child(const std::vector<std::string>& args)
{
    int out[2];
    if (pipe2(out, O_CLOEXEC))
        throw std::runtime_error("pipe failed");
    const int devnull = open("/dev/null", O_RDWR | O_CLOEXEC);
    m_pid = spawn(args, devnull, out[1], 2);
    close(devnull);
    close(out[1]);
    m_out = out[0];
}

Child::~Child()
{
    // Once wait has reaped the child, its pid may belong to another process, so only an unreaped
    // one is killed.
    if (!m_reaped && m_pid > 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    if (m_out >= 0)
        close(m_out);
}

std::optional<std::string> Child::readLine(std::chrono::milliseconds limit)
{
    const auto deadline = Clock::now() + limit;
    while (true) {
        // The buffer comes before the pipe because one read may bring several lines: "a\nb\n"
        // gives "a" now and "b" on the next call.
        const auto nl = m_buffer.find('\n');
        if (nl != std::string::npos) {
            auto line = m_buffer.substr(0, nl);
            m_buffer.erase(0, nl + 1);
            return line;
        }
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        pollfd fd { m_out, POLLIN, 0 };
        if (poll(&fd, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char buf[1024];
        const auto n = read(m_out, buf, sizeof buf);
        if (n <= 0)
            return std::nullopt;
        m_buffer.append(buf, static_cast<std::size_t>(n));
    }
}

int Child::waitListening(std::chrono::milliseconds limit)
{
    const auto line = readLine(limit);
    const std::string prefix = "listening on 127.0.0.1:";
    if (!line || line->rfind(prefix, 0) != 0)
        return 0;
    return std::atoi(line->c_str() + prefix.size());
}

void Child::signal(int sig) { kill(m_pid, sig); }

std::optional<int> Child::wait(std::chrono::milliseconds limit)
{
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_reaped = true;
            return decode(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

std::string Child::stdoutRest()
{
    std::string rest = m_buffer;
    char buf[1024];
    pollfd fd { m_out, POLLIN, 0 };
    // A zero timeout takes only what has already arrived, so the result is complete only after the
    // child has ended.
    while (poll(&fd, 1, 0) > 0) {
        const auto n = read(m_out, buf, sizeof buf);
        if (n <= 0)
            break;
        rest.append(buf, static_cast<std::size_t>(n));
    }
    return rest;
}

} // namespace xwtest
