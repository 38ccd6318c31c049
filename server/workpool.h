// A fixed set of threads for request work that may block (SQLite, password hashes), apart from
// the I/O threads. The queue is bounded: beyond it a task is refused at once, never parked.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace xw {

class WorkPool {
public:
    using Task = std::function<void()>;
    // Runs every task it is handed, in order (for example inside one database transaction).
    using BatchRunner = std::function<void(std::vector<Task>& tasks)>;

    WorkPool(int threads, std::size_t queueLimit);
    // A worker takes up to `maxBatch` waiting tasks at once and hands them to `runner`.
    WorkPool(int threads, std::size_t queueLimit, std::size_t maxBatch, BatchRunner runner);
    ~WorkPool(); // runs what is queued, then joins

    // False when `queueLimit` tasks are already waiting (the caller answers "busy").
    bool submit(Task task);

private:
    void work();

    std::size_t m_limit;
    std::size_t m_maxBatch = 1;
    BatchRunner m_runner;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<Task> m_queue;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

} // namespace xw
