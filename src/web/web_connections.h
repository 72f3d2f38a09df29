// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <deque>

namespace keldar {

// The listening socket of the web server, which keeps its connections bounded: a request that
// grows past `largestRequest` bytes gets `tooLarge` and its connection is closed before the
// request is read on, and when `mostConnections` are open the oldest is closed for a new one.
class WebConnections : public QTcpServer {
    Q_OBJECT
public:
    WebConnections(qint64 largestRequest, int mostConnections, QByteArray tooLarge,
                   QObject* parent = nullptr);

    // A request of `socket` was taken: what the connection sends from now on counts anew.
    static void RequestTaken(QTcpSocket* socket);

protected:
    void incomingConnection(qintptr handle) override;

private:
    void Received(QTcpSocket* socket);

    qint64 m_largestRequest;
    int m_mostConnections;
    QByteArray m_tooLarge;
    std::deque<QPointer<QTcpSocket>> m_open;  // oldest first
};

}  // namespace keldar
