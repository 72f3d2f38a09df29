// SPDX-License-Identifier: GPL-3.0-or-later
#include "web_connections.h"

#include <algorithm>

namespace keldar {

namespace {

// The bytes a connection has sent since its last request was taken.
constexpr char kPendingBytes[] = "keldarPendingBytes";
// Set once a connection has exceeded the size limit. Everything it sends after that is discarded.
constexpr char kRefused[] = "keldarRefused";

}  // namespace

// largestRequest bounds the bytes counted between two RequestTaken calls. mostConnections bounds
// the sockets kept open. tooLarge is written verbatim to a connection that exceeds the limit.
WebConnections::WebConnections(qint64 largestRequest, int mostConnections, QByteArray tooLarge,
                               QObject* parent)
    : QTcpServer(parent),
      m_largestRequest(largestRequest),
      m_mostConnections(mostConnections),
      m_tooLarge(std::move(tooLarge)) {}

void WebConnections::RequestTaken(QTcpSocket* socket) {
    // Resets the count kept on the socket, so a keep-alive connection is measured per request
    // rather than over its whole life.
    socket->setProperty(kPendingBytes, qint64{0});
}

void WebConnections::incomingConnection(qintptr handle) {
    auto* socket = new QTcpSocket(this);
    // A descriptor that cannot be taken is dropped, and nothing is queued for
    // nextPendingConnection.
    if (!socket->setSocketDescriptor(handle)) {
        delete socket;
        return;
    }
    // Sockets already destroyed or disconnected are removed first, so that only live connections
    // count toward the limit.
    m_open.erase(std::remove_if(m_open.begin(), m_open.end(),
                                [](const QPointer<QTcpSocket>& open) {
                                    return !open ||
                                           open->state() == QAbstractSocket::UnconnectedState;
                                }),
                 m_open.end());
    // Aborts the oldest live connections until there is room. With a limit of 4 and 4 open, one is
    // aborted and the new socket makes 4 again.
    while (static_cast<int>(m_open.size()) >= m_mostConnections) {
        QPointer<QTcpSocket> oldest = m_open.front();
        m_open.pop_front();
        oldest->abort();
    }
    m_open.push_back(socket);
    // Connected before the HTTP server's own handler, so this one sees the bytes first.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Received(socket); });
    // The socket goes to the pending queue only after the size watcher is connected, so no
    // readyRead reaches the HTTP handler unwatched.
    addPendingConnection(socket);
}

void WebConnections::Received(QTcpSocket* socket) {
    if (socket->property(kRefused).toBool()) {
        socket->readAll();  // nothing more of this connection is read
        return;
    }
    // The count grows by what is available at each readyRead until RequestTaken resets it.
    const qint64 pending = socket->property(kPendingBytes).toLongLong() + socket->bytesAvailable();
    socket->setProperty(kPendingBytes, pending);
    if (pending > m_largestRequest) {
        socket->setProperty(kRefused, true);
        // The unread bytes are discarded before the reply, so the HTTP handler connected after
        // this slot finds nothing left to parse.
        socket->readAll();
        socket->write(m_tooLarge);
        socket->disconnectFromHost();
    }
}

}  // namespace keldar
