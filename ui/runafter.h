#pragma once

#include <functional>

class QObject;

// Runs `task` once on the main thread after `ms` milliseconds. The owner is the task's
// context: if the owner is destroyed first, the task is dropped and never runs.
void runAfter(QObject* owner, int ms, std::function<void()> task);
