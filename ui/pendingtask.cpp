#include "pendingtask.h"

#include <QTimer>

PendingTask::PendingTask(QObject* owner)
    : m_timer(new QTimer(owner))
{
    m_timer->setSingleShot(true);
    // A coarse timer may fire up to 5 % early; a think delay is a promise to wait.
    m_timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(m_timer, &QTimer::timeout, m_timer, [this] {
        // Taken out first: the task may schedule the next one.
        std::function<void()> task = std::move(m_task);
        m_task = nullptr;
        if (task)
            task();
    });
}

PendingTask::~PendingTask() { delete m_timer.data(); }

void PendingTask::schedule(int delayMs, std::function<void()> task)
{
    m_task = std::move(task);
    if (m_timer)
        m_timer->start(delayMs);
}

void PendingTask::cancel()
{
    if (m_timer)
        m_timer->stop();
    m_task = nullptr;
}

bool PendingTask::pending() const { return m_timer && m_timer->isActive(); }
