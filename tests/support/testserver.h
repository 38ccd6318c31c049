#pragma once

#include "httprequestreader.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

#include <functional>

class QTcpServer;
class QTcpSocket;

// One request as it arrived on the wire.
struct RecordedRequest : WireRequest {
    // The body as a JSON object (empty when it is none).
    QJsonObject json() const;
    bool hasHeader(const QByteArray& name) const;
    QByteArray header(const QByteArray& name) const;
    // Index of the header in arrival order, -1 when missing.
    qsizetype headerIndex(const QByteArray& name) const;
};

// What the server answers.
struct CannedReply {
    int status = 200;
    QByteArray body = "{}";
    QByteArray contentType = "application/json";
    int delayMs = 0; // before the answer starts
    bool silent = false; // accept the request, never answer
    int trickleMs = 0; // send the body one byte at a time, this far apart
    QList<QPair<QByteArray, QByteArray>> extraHeaders = {};
};

// The client tests' stand-in for a backend that misbehaves on purpose: a small HTTP/1.1
// server on 127.0.0.1 that records every request and answers with a chosen status, body and
// timing, or holds answers back until the test releases them; one request per connection.
class TestServer : public QObject {
    Q_OBJECT
public:
    explicit TestServer(QObject* parent = nullptr);

    bool listen();
    QString base() const;

    void setReply(const CannedReply& reply);
    // Every later request is answered with this JSON body and status.
    void setReply(const QByteArray& body, int status = 200);
    void setHandler(std::function<CannedReply(const RecordedRequest&)> handler);
    const QList<RecordedRequest>& requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }
    // While holding, requests are recorded (their answer chosen) but not answered until
    // release().
    void setHolding(bool holding) { m_holding = holding; }
    void release();

Q_SIGNALS:
    void requestReceived();

private:
    void accept();
    void readFrom(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const CannedReply& reply);

    QTcpServer* m_server;
    std::function<CannedReply(const RecordedRequest&)> m_handler;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QList<RecordedRequest> m_requests;
    bool m_holding = false;
    QList<QPair<QPointer<QTcpSocket>, CannedReply>> m_held;
};
