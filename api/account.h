#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QtGlobal>

#include <optional>

// The member's profile record as the backend sends it and as it is cached on disk.
// Every field may be absent.
struct Account {
    std::optional<QString> acc {};
    std::optional<QString> account {}; // the same login name under a second key
    std::optional<QString> nick {};
    std::optional<QString> role {};
    std::optional<qint64> coin {}; // 猫币
    std::optional<qint64> fish {}; // 小鱼干
    std::optional<QString> title {};

    // Strict reading: a missing or null key leaves the field absent, unknown keys are
    // ignored, but a value of the wrong type anywhere (or a non-integral or out-of-range
    // "coin"/"fish") makes the whole record unreadable.
    static std::optional<Account> fromJson(const QJsonObject& object);
    static std::optional<Account> fromJsonBytes(const QByteArray& bytes);

    // Present fields only, integers as exact JSON integers.
    QJsonObject toJson() const;
    QByteArray toJsonBytes() const;

    // `acc` if present (even when empty), else `account`, else the empty text.
    QString name() const;

    bool operator==(const Account&) const = default;
};

// The name that identifies the signed-in member in requests: the cached account's name,
// or the empty text when nothing is cached.
QString currentAccountName();
