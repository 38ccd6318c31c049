/*
 * Runs one job at a time on a thread, ending and joining the previous one before the next starts.
 */
#include "searchthread.h"

void SearchThread::start(std::function<void(const std::atomic<bool>& stop)> job)
{
    stop();
    m_stop = std::make_shared<std::atomic<bool>>(false);
    // The job shares ownership of the flag, so its reference stays valid while it runs.
    m_worker = std::thread([flag = m_stop, job = std::move(job)] { job(*flag); });
}

void SearchThread::stop()
{
    if (m_stop)
        m_stop->store(true);
    if (m_worker.joinable())
        m_worker.join();
    m_stop.reset();
}

void SearchThread::wait()
{
    if (m_worker.joinable())
        m_worker.join();
    m_stop.reset();
}
