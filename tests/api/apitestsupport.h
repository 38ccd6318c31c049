#pragma once

#include <api/api.h>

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
    return [seen](Api::Result<QJsonObject> outcome) {
        ++seen->calls;
        seen->onMainThread = seen->onMainThread
            && QThread::currentThread() == QCoreApplication::instance()->thread();
        seen->result = outcome ? std::optional(*outcome) : std::nullopt;
        seen->error = outcome ? std::nullopt : std::optional(outcome.error());
    };
}

// Settings, the fallback token file and the keyring item go to Qt's test locations and
// a name of this test's own, so test executables running side by side never meet. Child
// processes inherit the name and share the parent's stores.
inline void useIsolatedStores()
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("xingwan-tests"));
    QString name = qEnvironmentVariable("KL_TEST_STORE_NAME");
    if (name.isEmpty()) {
        name = QCoreApplication::applicationName();
        qputenv("KL_TEST_STORE_NAME", name.toUtf8());
    }
    QCoreApplication::setApplicationName(name);
}
