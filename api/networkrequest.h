#pragma once

#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <optional>

namespace Api {

// The request as it goes out: headers in a fixed order, the bearer token only when it
// is non-empty, and the idle timeout of Api::timeout().
QNetworkRequest makeNetworkRequest(const QUrl& url, const std::optional<QString>& token);

// The validated origin requests are sent to, or nothing when the configured base is not
// an acceptable address (then every request reports an invalid address).
std::optional<QUrl> baseUrl();

} // namespace Api
