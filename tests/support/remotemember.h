#pragma once

#include <QByteArray>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QString>
#include <QTimer>
#include <QUrl>

// A member on another phone, for tests that need a second person on the backend: plain HTTP
// calls, each waited for at most 20 s so a silent server fails the test instead of hanging it.
class RemoteMember {
public:
    explicit RemoteMember(QString base)
        : m_base(std::move(base))
    {
    }

    // The answer's JSON object; empty when there was no answer in time.
    QJsonObject call(const QByteArray& method, const QString& path, const QJsonObject& body = {})
    {
        QNetworkRequest request(QUrl(m_base + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        if (!m_token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + m_token.toUtf8());
        QNetworkReply* reply = method == "GET"
            ? m_net.get(request)
            : m_net.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        if (!reply->isFinished())
            loop.exec();
        if (!reply->isFinished())
            reply->abort();
        m_status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        delete reply;
        return answer;
    }

    bool login(const QString& acc, const QString& pwd)
    {
        m_token = call("POST", QStringLiteral("/api/login"),
            { { QStringLiteral("acc"), acc }, { QStringLiteral("pwd"), pwd } })
                      .value(QStringLiteral("token"))
                      .toString();
        return !m_token.isEmpty();
    }

    // Calls from now on carry this token (a copy of another client's, say).
    void setToken(const QString& token) { m_token = token; }
    // The HTTP status of the last answer; 0 when there was none.
    int lastStatus() const { return m_status; }

private:
    QString m_base;
    QString m_token;
    int m_status = 0;
    QNetworkAccessManager m_net;
};
