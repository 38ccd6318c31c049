/*
 * Plays an HTTP server inside the test's own event loop. Bytes from each connection gather in a
 * buffer of their own until a whole request can be taken out; the request is then recorded and the
 * handler picks its reply. That reply is sent at once, sent later, kept until release() or never
 * sent. Since nothing here blocks, the test must keep its event loop running for requests to be
 * seen and answered.
 */
#include "testserver.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <utility>

QJsonObject RecordedRequest::json() const { return QJsonDocument::fromJson(body).object(); }

bool RecordedRequest::hasHeader(const QByteArray& name) const { return headerIndex(name) >= 0; }

QByteArray RecordedRequest::header(const QByteArray& name) const
{
    const qsizetype index = headerIndex(name);
    return index >= 0 ? headers[index].second : QByteArray();
}

qsizetype RecordedRequest::headerIndex(const QByteArray& name) const
{
    // The first match wins, so of several headers with the same name header() gives the earliest.
    for (qsizetype i = 0; i < headers.size(); ++i) {
        if (headers[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

TestServer::TestServer(QObject* parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    // Installs a handler from the start, since calling an empty std::function would throw.
    setReply(CannedReply {});
    connect(m_server, &QTcpServer::newConnection, this, &TestServer::accept);
}

bool TestServer::listen() { return m_server->listen(QHostAddress::LocalHost, 0); }

QString TestServer::base() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server->serverPort());
}

void TestServer::setReply(const CannedReply& reply)
{
    m_handler = [reply](const RecordedRequest&) { return reply; };
}

void TestServer::setReply(const QByteArray& body, int status)
{
    setReply(CannedReply { .status = status, .body = body });
}

void TestServer::release()
{
    m_holding = false;
    // The list is emptied before any answer goes out, so a second release() cannot answer a
    // request twice. Sockets deleted in the meantime show up as null and are skipped.
    const auto held = std::exchange(m_held, {});
    for (const auto& [socket, reply] : held)
        if (socket)
            answer(socket, reply);
}

void TestServer::setHandler(std::function<CannedReply(const RecordedRequest&)> handler)
{
    m_handler = std::move(handler);
}

void TestServer::accept()
{
    // Several connections may be waiting by the time this runs, so it takes them until none is
    // left.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        m_buffers.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            // Deleting the socket directly would destroy it in the middle of its own signal.
            socket->deleteLater();
        });
    }
}

void TestServer::readFrom(QTcpSocket* socket)
{
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    std::optional<WireRequest> wire = takeHttpRequest(buffer);
    if (!wire)
        return;
    RecordedRequest request;
    static_cast<WireRequest&>(request) = std::move(*wire);
    // Ends reading after one request. The disconnected handler stays connected and still removes
    // the buffer and the socket.
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);

    m_requests.append(request);
    const CannedReply reply = m_handler(request);
    // Sent after the reply is chosen but before it goes out: a slot that calls setHolding(true)
    // still holds this answer, while one that calls setReply() changes only later ones.
    Q_EMIT requestReceived();
    if (reply.silent)
        return;
    // Silent replies have already returned, so release() never answers them. A held reply goes out
    // on release without its delayMs.
    if (m_holding) {
        m_held.append({ socket, reply });
        return;
    }
    if (reply.delayMs > 0)
        QTimer::singleShot(reply.delayMs, socket, [this, socket, reply] { answer(socket, reply); });
    else
        answer(socket, reply);
}

void TestServer::answer(QTcpSocket* socket, const CannedReply& reply)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\n";
    head += "Content-Type: " + reply.contentType + "\r\n";
    head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    for (const auto& [name, value] : reply.extraHeaders)
        head += name + ": " + value + "\r\n";
    head += "Connection: close\r\n\r\n";
    if (reply.trickleMs <= 0) {
        socket->write(head + reply.body);
        socket->disconnectFromHost();
        return;
    }
    socket->write(head);
    // One byte per tick: the connection is never idle for long, yet the whole answer
    // takes much longer than one tick.
    auto* timer = new QTimer(socket);
    // Shared so that the timer's handler can shorten it from tick to tick. With the body "{}" and
    // trickleMs 50, the bytes go out at about 50 and 100 ms and the connection closes at about 150
    // ms, though Content-Length said 2 from the start.
    auto remaining = std::make_shared<QByteArray>(reply.body);
    connect(timer, &QTimer::timeout, socket, [socket, timer, remaining] {
        if (remaining->isEmpty()) {
            timer->stop();
            socket->disconnectFromHost();
            return;
        }
        socket->write(remaining->left(1));
        remaining->remove(0, 1);
    });
    timer->start(reply.trickleMs);
}
