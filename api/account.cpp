/*
 * Converts the member's profile between optional fields, a JSON object and compact JSON text.
 * Reading runs from bytes to object to fields and yields a whole record or nothing, while writing
 * takes the reverse path and leaves absent fields out. The key names appear once in each direction
 * and must stay paired, or a field saved to the cache would be lost on the next read.
 */
#include "account.h"
#include "jsonnumber.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

using namespace Qt::StringLiterals;

namespace {

// Each reader returns false when the value has the wrong type; a missing key or null
// leaves the field absent.
bool readText(const QJsonObject& object, QLatin1StringView key, std::optional<QString>& field)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isString())
        return false;
    field = value.toString();
    return true;
}

bool readInteger(const QJsonObject& object, QLatin1StringView key, std::optional<qint64>& field)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isDouble())
        return false;
    // A JSON number can be fractional, so 12.5 fails the whole record here instead of being cut to
    // 12.
    const std::optional<qint64> exact = Api::exactInteger(value);
    if (!exact)
        return false;
    field = *exact;
    return true;
}

} // namespace

std::optional<Account> Account::fromJson(const QJsonObject& object)
{
    Account record;
    // The chain stops at the first failing field, and what was already filled in is dropped with
    // `record`, so no half-read account gets out.
    const bool ok = readText(object, "acc"_L1, record.acc)
        && readText(object, "account"_L1, record.account)
        && readText(object, "nick"_L1, record.nick) && readText(object, "role"_L1, record.role)
        && readInteger(object, "coin"_L1, record.coin)
        && readInteger(object, "fish"_L1, record.fish)
        && readText(object, "title"_L1, record.title);
    if (!ok)
        return std::nullopt;
    return record;
}

std::optional<Account> Account::fromJsonBytes(const QByteArray& bytes)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    // Valid JSON with another top level, such as [], must be refused here: object() would turn it
    // into an empty object, which reads as a valid account with no fields.
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return fromJson(document.object());
}

QJsonObject Account::toJson() const
{
    QJsonObject object;
    const auto putText = [&object](QLatin1StringView key, const std::optional<QString>& field) {
        if (field)
            object.insert(key, *field);
    };
    const auto putInteger = [&object](QLatin1StringView key, const std::optional<qint64>& field) {
        if (field)
            object.insert(key, QJsonValue(*field));
    };
    putText("acc"_L1, acc);
    putText("account"_L1, account);
    putText("nick"_L1, nick);
    putText("role"_L1, role);
    putInteger("coin"_L1, coin);
    putInteger("fish"_L1, fish);
    putText("title"_L1, title);
    return object;
}

QByteArray Account::toJsonBytes() const
{
    return QJsonDocument(toJson()).toJson(QJsonDocument::Compact);
}

QString Account::name() const
{
    if (acc)
        return *acc;
    if (account)
        return *account;
    return {};
}
