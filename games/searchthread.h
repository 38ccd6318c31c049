// One search at a time on a worker thread, for a game page or an engine front end: it is
// called off (undo, restart, leaving the page, "stop") by raising the stop flag and waiting for
// the worker, which looks at the flag every few hundred nodes.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class SearchThread {
public:
    SearchThread() = default;
    ~SearchThread() { stop(); }
    SearchThread(const SearchThread&) = delete;
    SearchThread& operator=(const SearchThread&) = delete;

    // Runs `job` on a new worker after stopping the one before; the job reads the flag it is
    // given and returns soon after it rises.
    void start(std::function<void(const std::atomic<bool>& stop)> job);
    // Raises the flag and waits for the worker to end; nothing when none runs.
    void stop();
    // Waits for the worker to end by itself.
    void wait();
    // A worker was started and has not been waited for.
    bool started() const { return m_worker.joinable(); }

private:
    std::shared_ptr<std::atomic<bool>> m_stop;
    std::thread m_worker;
};
