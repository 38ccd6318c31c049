#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QTcpServer>

class QTcpSocket;

// A tiny HTTP/1.1 server on loopback for the client tests: it records every request and
// answers with a chosen body, optionally holding answers back until the test releases them.
class FakeBackend : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QByteArray path;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        QJsonObject json() const;
    };

    explicit FakeBackend(QObject* parent = nullptr);
    ~FakeBackend() override;

    bool start();
    QString base() const;

    // Every later request is answered with this status and body.
    void setReply(const QByteArray& body, int status = 200);
    // While holding, requests are recorded but not answered until release().
    void setHolding(bool holding);
    void release();

    const QList<Request>& requests() const { return m_requests; }

signals:
    void requestReceived();

private:
    void readFrom(QTcpSocket* socket);
    void answer(QTcpSocket* socket);

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QList<QTcpSocket*> m_held;
    QList<Request> m_requests;
    QByteArray m_body = "{}";
    int m_status = 200;
    bool m_holding = false;
};
