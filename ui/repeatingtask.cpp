/*
 * Drives a replaceable task from a QTimer that is a child of the owner.
 */
#include "repeatingtask.h"

#include <QTimer>

RepeatingTask::RepeatingTask(QObject* owner)
    : m_timer(new QTimer(owner))
{
    QObject::connect(m_timer, &QTimer::timeout, m_timer, [this] {
        // A copy: the task may stop or restart this one.
        const std::function<void()> task = m_task;
        if (task)
            task();
    });
}

// The timeout handler captures `this`, so the timer must not outlive this object. If the owner has
// already destroyed it, the pointer is null and delete does nothing.
RepeatingTask::~RepeatingTask() { delete m_timer.data(); }

void RepeatingTask::start(int intervalMs, std::function<void()> task)
{
    m_task = std::move(task);
    if (m_timer)
        m_timer->start(qMax(0, intervalMs));
}

void RepeatingTask::stop()
{
    if (m_timer)
        m_timer->stop();
    m_task = nullptr;
}

bool RepeatingTask::running() const { return m_timer && m_timer->isActive(); }

int RepeatingTask::intervalMs() const { return m_timer ? m_timer->interval() : 0; }
