/*
 * Collects the bytes of each connection in its own buffer until a full request is there, records
 * it, asks the handler for a reply and writes that back. Everything is driven by socket and timer
 * signals, so the thread's event loop must run for a request to be served. The connection closes
 * after the answer, so a client needs a new one for its next request.
 */
#include "testserver.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

bool RecordedRequest::hasHeader(const QByteArray& name) const { return headerIndex(name) >= 0; }

QByteArray RecordedRequest::header(const QByteArray& name) const
{
    const qsizetype index = headerIndex(name);
    return index >= 0 ? headers[index].second : QByteArray();
}

qsizetype RecordedRequest::headerIndex(const QByteArray& name) const
{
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
    // Installs the default reply up front, so a request arriving before a test chooses one still
    // finds a callable handler.
    setReply({});
    connect(m_server, &QTcpServer::newConnection, this, &TestServer::accept);
}

// Port 0 lets the system pick a free port, so servers in parallel tests do not collide; base()
// gives a usable address only after this succeeded.
bool TestServer::listen() { return m_server->listen(QHostAddress::LocalHost, 0); }

QString TestServer::base() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server->serverPort());
}

void TestServer::setReply(const CannedReply& reply)
{
    m_handler = [reply](const RecordedRequest&) { return reply; };
}

void TestServer::setHandler(std::function<CannedReply(const RecordedRequest&)> handler)
{
    m_handler = std::move(handler);
}

void TestServer::accept()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        m_buffers.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void TestServer::readFrom(QTcpSocket* socket)
{
    // A request may arrive in several pieces, so each call adds to what came before and parses
    // from the start again until it is complete.
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;

    RecordedRequest request;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    qsizetype contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        // Skips lines without a colon or with nothing before it.
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.append({ name, value });
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
            contentLength = value.toLongLong();
    }
    // The 4 is the length of the blank-line separator: with the headers ending at 50 and a
    // Content-Length of 10, parsing waits for 64 bytes. Without that header the length stays 0 and
    // the request ends with its headers.
    if (buffer.size() < headerEnd + 4 + contentLength)
        return;
    request.body = buffer.mid(headerEnd + 4, contentLength);
    buffer.clear();
    // Later bytes on this connection are ignored, so it cannot be recorded or answered twice.
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);

    m_requests.append(request);
    const CannedReply reply = m_handler(request);
    Q_EMIT requestReceived();
    // The socket stays open without an answer, which lets a test reach the client's own timeout;
    // the request is already recorded and signalled.
    if (reply.silent)
        return;
    // With the socket as context, the delayed answer is dropped if the client hangs up and the
    // socket is deleted first.
    if (reply.delayMs > 0)
        QTimer::singleShot(reply.delayMs, socket, [this, socket, reply] { answer(socket, reply); });
    else
        answer(socket, reply);
}

void TestServer::answer(QTcpSocket* socket, const CannedReply& reply)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\n";
    head += "Content-Type: " + reply.contentType + "\r\n";
    // The length is that of the full body even when trickling, so the client knows how much is
    // still to come.
    head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    for (const auto& [name, value] : reply.extraHeaders)
        head += name + ": " + value + "\r\n";
    head += "Connection: close\r\n\r\n";
    if (reply.trickleMs <= 0) {
        socket->write(head + reply.body);
        // Closes only after the pending bytes have been written.
        socket->disconnectFromHost();
        return;
    }
    socket->write(head);
    // One byte per tick: the connection is never idle for long, yet the whole answer
    // takes much longer than one tick.
    auto* timer = new QTimer(socket);
    // Shared, because the lambda's own captures are const and each tick has to shorten the same
    // bytes.
    auto remaining = std::make_shared<QByteArray>(reply.body);
    connect(timer, &QTimer::timeout, socket, [socket, timer, remaining] {
        // Closing takes one tick after the last byte: a 3-byte body at 100 ms ends after about 400
        // ms.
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
