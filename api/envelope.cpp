#include "envelope.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

using namespace Qt::StringLiterals;

namespace Api {

namespace {

    // "ok" reads as false for the literal false and for a number equal to 0; any other
    // value (true, 1, a text, null) does not make the request fail.
    bool isFalse(const QJsonValue& value)
    {
        if (value.isBool())
            return !value.toBool();
        if (value.isDouble())
            return value.toDouble() == 0.0;
        return false;
    }

} // namespace

Result<QJsonObject> decodeEnvelope(const QByteArray& body)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return Result<QJsonObject>::failure(u"服务器返回格式不对"_s);

    const QJsonObject envelope = document.object();
    const auto ok = envelope.constFind("ok"_L1);
    if (ok != envelope.constEnd() && isFalse(*ok)) {
        for (const auto key : { "msg"_L1, "error"_L1, "message"_L1 }) {
            const QJsonValue text = envelope.value(key);
            if (text.isString())
                return Result<QJsonObject>::failure(text.toString());
        }
        return Result<QJsonObject>::failure(u"请求失败"_s);
    }

    const QJsonValue data = envelope.value("data"_L1);
    if (data.isObject())
        return data.toObject();
    return envelope;
}

} // namespace Api
