#pragma once

#include "httprequestreader.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <functional>

class QTcpServer;
class QTcpSocket;

// One request as it arrived on the wire.
struct RecordedRequest : WireRequest {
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

// A small HTTP/1.1 server on 127.0.0.1 that records every request and answers with a
// chosen status, body and timing; one request per connection.
class TestServer : public QObject {
    Q_OBJECT
public:
    explicit TestServer(QObject* parent = nullptr);

    bool listen();
    QString base() const;

    void setReply(const CannedReply& reply);
    void setHandler(std::function<CannedReply(const RecordedRequest&)> handler);
    const QList<RecordedRequest>& requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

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
};
