// The lenient readers callers use on backend results: a number may arrive as a text and
// the other way round, and a missing or unusable value reads as empty, 0 or no items.
#include "jsonnumber.h"
#include "wire.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QLocale>
#include <QUrl>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QJsonValue member(const std::optional<QJsonObject>& object, const QString& key)
{
    if (!object)
        return QJsonValue(QJsonValue::Undefined);
    return object->value(key);
}

// Optional sign, then ASCII digits only, and the value must fit in 64 bits.
qint64 parseStrictDecimal(const QString& text)
{
    qsizetype start = 0;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-'))
        start = 1;
    if (start == text.size())
        return 0;
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return 0;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? value : 0;
}

} // namespace

namespace Api {

QString string(const std::optional<QJsonObject>& object, const QString& key)
{
    const QJsonValue value = member(object, key);
    switch (value.type()) {
    case QJsonValue::Undefined:
        return {};
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? u"1"_s : u"0"_s;
    case QJsonValue::Double:
        if (const auto exact = Api::exactInteger(value))
            return QString::number(*exact);
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QJsonValue::Null:
        return u"<null>"_s;
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Indented));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Indented));
    }
    return {};
}

qint64 integer(const std::optional<QJsonObject>& object, const QString& key)
{
    const QJsonValue value = member(object, key);
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool() ? 1 : 0;
    case QJsonValue::String:
        return parseStrictDecimal(value.toString());
    case QJsonValue::Double: {
        if (const auto exact = Api::exactInteger(value))
            return *exact;
        // Truncate toward zero; a number beyond 64 bits is unusable and reads as 0
        // rather than overflowing.
        const double truncated = std::trunc(value.toDouble());
        if (truncated >= -9223372036854775808.0 && truncated < 9223372036854775808.0)
            return static_cast<qint64>(truncated);
        return 0;
    }
    default:
        return 0;
    }
}

QList<QJsonObject> array(const std::optional<QJsonObject>& object, const QString& key)
{
    const QJsonValue value = member(object, key);
    QList<QJsonObject> objects;
    if (!value.isArray())
        return objects;
    const QJsonArray items = value.toArray();
    for (const QJsonValue& item : items) {
        if (item.isObject())
            objects.append(item.toObject());
    }
    return objects;
}

QString percentEncode(const QString& value)
{
    // toPercentEncoding never touches the unreserved characters and writes upper-case hex.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace Api
