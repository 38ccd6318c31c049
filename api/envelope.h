#pragma once

#include "result.h"

#include <QByteArray>
#include <QJsonObject>

namespace Api {

// Turns an answer body into a result or an error text, whatever the HTTP status was:
// a body that is not a JSON object gives "服务器返回格式不对"; "ok" false (or 0) gives the
// backend's text from "msg", "error" or "message", else "请求失败"; otherwise the result is
// the object under "data" when there is one, else the whole envelope.
Result<QJsonObject> decodeEnvelope(const QByteArray& body);

} // namespace Api
