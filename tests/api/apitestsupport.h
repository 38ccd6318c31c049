#pragma once

#include "api.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QThread>

#include <memory>

// What a completion saw; shared with the callback so it outlives the test's scope.
struct Captured {
    int calls = 0;
    bool onMainThread = true;
    std::optional<QJsonObject> result;
    std::optional<QString> error;
};

inline Api::Completion capture(const std::shared_ptr<Captured>& seen)
{
    return [seen](std::optional<QJsonObject> result, std::optional<QString> error) {
        ++seen->calls;
        seen->onMainThread = seen->onMainThread
            && QThread::currentThread() == QCoreApplication::instance()->thread();
        seen->result = std::move(result);
        seen->error = std::move(error);
    };
}

// Settings and the fallback token file go to Qt's test locations, never the user's.
inline void useIsolatedStores()
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("xingwan-tests"));
    QCoreApplication::setApplicationName(QStringLiteral("api"));
}
