/*
 * Collects the bytes of each connection in m_buffers until takeHttpRequest yields a whole request,
 * records it, then answers or parks the socket in m_held. The reply is built when it is sent, so a
 * setReply() made before release() also applies to held requests. Each answer closes its
 * connection.
 */
#include "fakebackend.h"
#include "httprequestreader.h"

#include <QJsonDocument>
#include <QTcpSocket>

using namespace Qt::StringLiterals;

QJsonObject FakeBackend::Request::json() const { return QJsonDocument::fromJson(body).object(); }

FakeBackend::FakeBackend(QObject* parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
            // A closed socket leaves both containers before it is deleted, so release() cannot
            // write to it.
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                m_buffers.remove(socket);
                m_held.removeAll(socket);
                socket->deleteLater();
            });
        }
    });
}

FakeBackend::~FakeBackend() = default;

// Port 0 lets the system pick a free port, so base() is useful only after this succeeds.
bool FakeBackend::start() { return m_server.listen(QHostAddress::LocalHost, 0); }

QString FakeBackend::base() const { return u"http://127.0.0.1:%1"_s.arg(m_server.serverPort()); }

void FakeBackend::setReply(const QByteArray& body, int status)
{
    m_body = body;
    m_status = status;
}

void FakeBackend::setHolding(bool holding) { m_holding = holding; }

void FakeBackend::release()
{
    m_holding = false;
    // Works on a copy, since closing a socket can change m_held during the loop.
    const auto held = m_held;
    m_held.clear();
    for (QTcpSocket* socket : held)
        answer(socket);
}

void FakeBackend::readFrom(QTcpSocket* socket)
{
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    std::optional<WireRequest> wire = takeHttpRequest(buffer);
    if (!wire)
        return; // the body is still arriving
    const Request request { wire->method, wire->target, wire->headers, wire->body };
    m_requests.append(request);
    if (m_holding)
        m_held.append(socket);
    else
        answer(socket);
    emit requestReceived();
}

void FakeBackend::answer(QTcpSocket* socket)
{
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(m_status)
        + " X\r\n"
          "Content-Type: application/json\r\n"
          "Connection: close\r\n"
          "Content-Length: "
        + QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body;
    socket->write(reply);
    // Closes only after the pending reply has been written.
    socket->disconnectFromHost();
}
