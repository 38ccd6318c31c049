/*
 * Starts an engine as a child process whose standard input and output are joined to two pipes, and
 * turns its byte stream back into lines. send writes to one pipe; read serves whole lines from
 * m_buffer and refills it from the other, and readUntil repeats read under one shared deadline.
 * m_pid stays -1 when the pipes cannot be made, and the other methods then do nothing or return
 * nothing. The destructor ends the child and reaps it.
 */
#include "engineprocess.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

EngineProcess::EngineProcess(const std::vector<std::string>& argv)
{
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0)
        return;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        // A child that kept the write end of its own input pipe would never see end of file there.
        for (const int fd : { toChild[0], toChild[1], fromChild[0], fromChild[1], null })
            close(fd);
        setpriority(PRIO_PROCESS, 0, 19);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        // _exit leaves out the exit handlers and stdio buffers copied from the parent.
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    m_pid = pid;
    m_in = toChild[1];
    m_out = fromChild[0];
    // Writing to an ended engine then fails in send instead of killing the whole match program.
    signal(SIGPIPE, SIG_IGN);
}

EngineProcess::~EngineProcess()
{
    if (m_pid <= 0)
        return;
    close(m_in);
    close(m_out);
    // A polite end first, then a firm one.
    for (int i = 0; i < 50; ++i) {
        // Closing m_in gave the engine end of file; 50 tries 10 ms apart leave it about half a
        // second.
        if (waitpid(m_pid, nullptr, WNOHANG) == m_pid)
            return;
        usleep(10000);
    }
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
}

void EngineProcess::send(const std::string& line)
{
    const std::string data = line + "\n";
    std::size_t done = 0;
    while (m_pid > 0 && done < data.size()) {
        const ssize_t n = write(m_in, data.data() + done, data.size() - done);
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

std::optional<std::string> EngineProcess::read(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        // Buffered lines come first, so they are returned even with a timeout of zero.
        const auto newline = m_buffer.find('\n');
        if (newline != std::string::npos) {
            std::string line = m_buffer.substr(0, newline);
            m_buffer.erase(0, newline + 1);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || m_pid <= 0)
            return std::nullopt;
        pollfd fd { m_out, POLLIN, 0 };
        // On a timeout or an interrupting signal the loop goes round and the deadline decides.
        if (poll(&fd, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char chunk[4096];
        const ssize_t n = ::read(m_out, chunk, sizeof chunk);
        if (n <= 0)
            return std::nullopt;
        m_buffer.append(chunk, static_cast<std::size_t>(n));
    }
}

std::optional<std::string> EngineProcess::readUntil(
    const std::string& prefix, std::chrono::milliseconds timeout, std::vector<std::string>* seen)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        auto line = read(std::max(left, std::chrono::milliseconds(0)));
        if (!line)
            return std::nullopt;
        if (line->rfind(prefix, 0) == 0)
            return line;
        if (seen)
            seen->push_back(*line);
    }
}
