#pragma once

#include <QJsonValue>

#include <optional>

namespace Api {

// The exact 64-bit integer a JSON number stands for, or nothing for a fraction or a value
// beyond 64 bits. QJsonDocument keeps every integral number within the 64-bit range as
// an exact integer (toInteger() then answers it whatever the default); for anything else
// toInteger() answers the default, so two different defaults tell the cases apart.
inline std::optional<qint64> exactInteger(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const qint64 first = value.toInteger(0);
    if (first != value.toInteger(1))
        return std::nullopt;
    return first;
}

} // namespace Api
