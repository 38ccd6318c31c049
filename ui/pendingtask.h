#pragma once

#include <QPointer>

#include <functional>

class QObject;
class QTimer;

// A screen's delayed task that a newer one replaces and that can be called off, such as the
// computer's next move in a game: undo or restart cancel it, so a stale move never lands in
// the new position. It runs on the main thread and never after its owner is gone.
class PendingTask {
public:
    explicit PendingTask(QObject* owner);
    ~PendingTask();
    PendingTask(const PendingTask&) = delete;
    PendingTask& operator=(const PendingTask&) = delete;

    // Runs `task` after `delayMs`, in place of one still waiting.
    void schedule(int delayMs, std::function<void()> task);
    void cancel();
    bool pending() const;

private:
    QPointer<QTimer> m_timer; // a child of the owner, which may be destroyed first
    std::function<void()> m_task;
};
