#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// Reading and writing the backend's values. Only api/ uses these: pages get typed records.
namespace Api {

// Lenient readers: a number may arrive as a text and the other way round, and a missing or
// unusable value reads as the empty text, 0 or no items. `object` may be absent.
QString string(const std::optional<QJsonObject>& object, const QString& key);
qint64 integer(const std::optional<QJsonObject>& object, const QString& key); // `int` elsewhere
QList<QJsonObject> array(const std::optional<QJsonObject>& object, const QString& key);

// Query values keep only A-Z a-z 0-9 - . _ ~; everything else becomes %XX of its UTF-8 bytes.
QString percentEncode(const QString& value);

} // namespace Api
