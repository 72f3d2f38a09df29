// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>
#include <chrono>

#include "connection_status.h"
#include "kiss_deframer.h"

namespace keldar {

// A KISS TCP client for a sound-card or SDR modem. It only listens: nothing is ever written
// to the modem, and everything that arrives is read at once (a client that stops reading
// stalls some modems). When the connection fails or drops it tries again by itself, after
// 1 s, then twice as long each time up to 30 s. A connection starts the waiting over at 1 s
// only once it proved good, by delivering a record or staying up 10 s: a modem that accepts
// and closes at once is not tried every second for ever.
class KissTcpClient : public QObject {
    Q_OBJECT

public:
    struct Timing {
        std::chrono::milliseconds firstRetry{1000};
        std::chrono::milliseconds longestRetry{30000};
        // A connection attempt that gets no answer at all is given up after this long.
        std::chrono::milliseconds connectTimeout{10000};
        // A connection that stayed up this long counts as good even without a record.
        std::chrono::milliseconds provenAfter{10000};
    };

    explicit KissTcpClient(QObject* parent = nullptr);

    void SetTiming(const Timing& timing) { m_timing = timing; }
    // Off: the first failure or drop ends the client (Closed) instead of a new attempt.
    void SetReconnect(bool on) { m_reconnect = on; }

    void Start(const QString& host, quint16 port);
    // Closes the connection and cancels any pending attempt; reports nothing more.
    void Stop();

    const ConnectionStatus& Status() const { return m_status; }
    bool WasEverConnected() const { return m_status.everConnected; }

signals:
    void statusChanged(const keldar::ConnectionStatus& status);
    // One KISS record: the command byte and the unescaped data bytes.
    void recordReceived(const QByteArray& content);

private:
    void Connect();
    void ReadAll();
    void Lost(const QString& reason);
    void Report(ConnectionStatus::State state);
    void Proven();

    QTcpSocket m_socket;
    QTimer m_retryTimer;
    QTimer m_connectTimer;
    QTimer m_provenTimer;
    KissDeframer m_deframer;
    Timing m_timing;
    ConnectionStatus m_status;
    std::chrono::milliseconds m_nextRetry{0};
    bool m_reconnect = true;
    bool m_running = false;
};

}  // namespace keldar
