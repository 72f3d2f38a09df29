// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <memory>

#include "parameter_limits.h"
#include "web_api.h"
#include "web_history.h"

class QTcpServer;
class QTcpSocket;

namespace keldar {

class WebConnections;

// The station's read-only web page and its API. Only GET and HEAD of fixed routes are
// answered; a request must name the listening address (or localhost for a loopback one) as
// its Host, so a web site cannot reach the page through DNS rebinding, and the live stream
// takes no other site's Origin. Requests over 8 KiB are refused and at most 32 connections
// stay open. Every answer carries a Content-Security-Policy that allows the page's own
// scripts only.
class WebServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    WebServer(WebHistory& history, ParameterLimits limits, QObject* parent = nullptr);
    ~WebServer() override;

    // Listens on address:port (0: any free port). False with the reason in `error`.
    bool Listen(const QHostAddress& address, quint16 port, QString& error);
    quint16 Port() const;
    // "http://ADDRESS:PORT/"
    QString Url() const;

    // The status line of the page; the open pages hear of a change at once.
    void SetStatus(const StationStatus& status);

    static constexpr qint64 kLargestRequest = 8 * 1024;
    static constexpr int kMostConnections = 32;

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    bool HostAllowed(const QByteArray& host) const;
    void Answer(QTcpSocket* socket, const QHttpServerRequest& request, const WebAnswer& answer);
    void StartEventStream(QTcpSocket* socket);
    void SendEvent(const QByteArray& name, const std::string& data);
    void HistoryChanged();

    WebHistory& m_history;
    ParameterLimits m_limits;
    StationStatus m_status;
    QHostAddress m_address;
    WebConnections* m_connections = nullptr;
    std::deque<QPointer<QTcpSocket>> m_streams;
    QTimer m_keepAlive;
};

}  // namespace keldar
