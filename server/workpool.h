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
    WorkPool(int threads, std::size_t queueLimit);
    ~WorkPool(); // runs what is queued, then joins

    // False when `queueLimit` tasks are already waiting (the caller answers "busy").
    bool submit(std::function<void()> task);

private:
    void work();

    std::size_t m_limit;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::function<void()>> m_queue;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

} // namespace xw
