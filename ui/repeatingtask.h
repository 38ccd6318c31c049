#pragma once

#include <QPointer>

#include <functional>

class QObject;
class QTimer;

// A screen's repeating work, such as a poll: the task runs on the main thread once every
// interval from start() until stop(), and never after its owner is gone. The screen stops
// it when it leaves; a stopped task stays stopped until started again.
class RepeatingTask {
public:
    explicit RepeatingTask(QObject* owner);
    ~RepeatingTask();
    RepeatingTask(const RepeatingTask&) = delete;
    RepeatingTask& operator=(const RepeatingTask&) = delete;

    // Runs `task` every `intervalMs`, the first time one interval from now, in place of
    // the task running so far.
    void start(int intervalMs, std::function<void()> task);
    void stop();
    bool running() const;
    int intervalMs() const;

private:
    QPointer<QTimer> m_timer; // a child of the owner, which may be destroyed first
    std::function<void()> m_task;
};
