/*
 * Worker threads sleep on one condition variable until the queue has tasks or the pool stops. Each
 * takes a batch under the mutex and runs it with the mutex released, so submitting goes on
 * meanwhile.
 */
#include "workpool.h"

#include <algorithm>
#include <utility>

namespace xw {

WorkPool::WorkPool(int threads, std::size_t queueLimit)
    : WorkPool(threads, queueLimit, 1, {})
{
}

WorkPool::WorkPool(int threads, std::size_t queueLimit, std::size_t maxBatch, BatchRunner runner)
    : m_limit(queueLimit)
    , m_maxBatch(std::max<std::size_t>(1, maxBatch))
    , m_runner(std::move(runner))
{
    // Starts at least one thread, even for zero or a negative count; otherwise accepted tasks
    // would never run.
    for (int i = 0; i < std::max(1, threads); ++i)
        m_threads.emplace_back([this] { work(); });
}

WorkPool::~WorkPool()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_ready.notify_all();
    for (auto& t : m_threads)
        t.join();
}

bool WorkPool::submit(Task task)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping || m_queue.size() >= m_limit)
            return false;
        m_queue.push_back(std::move(task));
    }
    m_ready.notify_one();
    return true;
}

void WorkPool::work()
{
    std::vector<Task> tasks;
    for (;;) {
        tasks.clear();
        {
            std::unique_lock lock(m_mutex);
            m_ready.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            // An empty queue after the wait means the pool is stopping; while tasks remain,
            // workers keep taking batches, which is how the destructor drains them.
            if (m_queue.empty())
                return;
            const auto take = std::min(m_maxBatch, m_queue.size());
            for (std::size_t i = 0; i < take; ++i) {
                tasks.push_back(std::move(m_queue.front()));
                m_queue.pop_front();
            }
        }
        if (m_runner) {
            m_runner(tasks);
        } else {
            for (auto& task : tasks)
                task();
        }
    }
}

} // namespace xw
