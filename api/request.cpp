#include "api.h"
#include "authstore.h"
#include "envelope.h"
#include "networkrequest.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

using namespace Qt::StringLiterals;

#ifndef KL_API_BASE
#error "KL_API_BASE must be defined by the build"
#endif

namespace {

struct Overrides {
    std::optional<QString> base;
    std::optional<std::chrono::milliseconds> timeout;
};

Overrides& overrides()
{
    static Overrides values;
    return values;
}

// Plain http would carry the password and the token in the clear, so it is accepted for
// the loopback interface only (the same rule the build applies to KL_API_BASE).
bool isAcceptableBase(const QUrl& url)
{
    if (!url.isValid() || url.isRelative() || url.host().isEmpty() || !url.userInfo().isEmpty()
        || !url.path().isEmpty() || url.hasQuery() || url.hasFragment())
        return false;
    if (url.scheme() == "https"_L1)
        return true;
    if (url.scheme() != "http"_L1)
        return false;
    if (url.host() == "localhost"_L1)
        return true;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme() == b.scheme() && a.host() == b.host() && a.port() == b.port()
        && a.userInfo().isEmpty();
}

// Replies sent and not yet handled; tests wait for zero instead of sleeping.
int inFlight = 0;

QNetworkAccessManager* manager()
{
    static QPointer<QNetworkAccessManager> instance;
    if (!instance) {
        instance = new QNetworkAccessManager(QCoreApplication::instance());
        // A redirect elsewhere would carry the bearer token to another host.
        instance->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
        // Shut the transfer thread down while the application object still exists: its
        // cached TLS connections need it when they are torn down.
        qAddPostRoutine([] { delete instance.data(); });
    }
    return instance;
}

// Qt reports HTTP statuses such as 404 or 500 as reply errors too; those answers still
// carry a body that the envelope rules decide on. Only failures below HTTP (codes under
// the content range, or no response at all) are network errors.
bool isTransportFailure(QNetworkReply* reply)
{
    const QNetworkReply::NetworkError error = reply->error();
    if (error == QNetworkReply::NoError)
        return false;
    if (error < QNetworkReply::ContentAccessDenied)
        return true;
    return !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

Api::Result<QJsonObject> outcomeOf(QNetworkReply* reply)
{
    if (isTransportFailure(reply)) {
        // This layer never cancels a request, so a cancel can only be the idle timer.
        const bool timedOut = reply->error() == QNetworkReply::OperationCanceledError
            || reply->error() == QNetworkReply::TimeoutError;
        return Api::Result<QJsonObject>::failure(
            u"网络错误："_s + (timedOut ? u"请求超时"_s : reply->errorString()));
    }
    return Api::decodeEnvelope(reply->readAll());
}

void send(QObject* receiver, QNetworkRequest networkRequest, const QByteArray& verb,
    std::optional<QByteArray> payload, Api::Completion completion)
{
    QNetworkAccessManager* network = manager();
    QNetworkReply* reply = nullptr;
    if (verb == "GET" && !payload)
        reply = network->get(networkRequest);
    else if (verb == "POST")
        reply = network->post(networkRequest, payload.value_or(QByteArray()));
    else
        reply = network->sendCustomRequest(networkRequest, verb, payload.value_or(QByteArray()));
    ++inFlight;

    // Queued: the completion always runs from the event loop, never inside request(). The
    // receiver is checked when the completion would run, so a page closed in between (even
    // after the reply finished) is never called.
    QObject::connect(
        reply, &QNetworkReply::finished, reply,
        [reply, receiver = QPointer<QObject>(receiver), completion = std::move(completion)] {
            reply->deleteLater();
            --inFlight;
            if (!receiver)
                return;
            completion(outcomeOf(reply));
        },
        Qt::QueuedConnection);
}

} // namespace

namespace Api {

QString base()
{
    static const QString built = QStringLiteral(KL_API_BASE);
    return overrides().base.value_or(built);
}

std::optional<QUrl> baseUrl()
{
    const QUrl url(base(), QUrl::StrictMode);
    if (!isAcceptableBase(url))
        return std::nullopt;
    return url;
}

std::chrono::milliseconds timeout() { return overrides().timeout.value_or(defaultTimeout); }

int requestsInFlightForTesting() { return inFlight; }

void setBaseForTesting(const QString& value) { overrides().base = value; }

void setTimeoutForTesting(std::optional<std::chrono::milliseconds> value)
{
    overrides().timeout = value;
}

QNetworkRequest makeNetworkRequest(const QUrl& url, const std::optional<QString>& token)
{
    QNetworkRequest networkRequest(url);
    networkRequest.setTransferTimeout(static_cast<int>(timeout().count()));
    networkRequest.setRawHeader("Content-Type", "application/json");
    networkRequest.setRawHeader("User-Agent", "KittlaneNative-iOS");
    if (token && !token->isEmpty())
        networkRequest.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    return networkRequest;
}

QObject* detached() { return QCoreApplication::instance(); }

void request(QObject* receiver, const QString& method, const QString& path,
    std::optional<QJsonObject> body, Completion completion)
{
    if (!completion) // a caller that wants no answer still sends its request
        completion = [](Result<QJsonObject>) {};
    if (!receiver) // nobody to answer: the request still goes out
        receiver = detached();

    // Plain concatenation; nothing is encoded here (callers encode their query values).
    const QUrl url(base() + path, QUrl::StrictMode);
    const std::optional<QUrl> origin = baseUrl();
    if (!origin || !url.isValid() || !sameOrigin(url, *origin)) {
        completion(Result<QJsonObject>::failure(u"接口地址无效"_s));
        return;
    }

    QNetworkRequest networkRequest = makeNetworkRequest(url, AuthStore::token());
    std::optional<QByteArray> payload;
    if (body)
        payload = QJsonDocument(*body).toJson(QJsonDocument::Compact);
    send(receiver, std::move(networkRequest), method.toLatin1(), std::move(payload),
        std::move(completion));
}

} // namespace Api
