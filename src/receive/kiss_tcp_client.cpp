// SPDX-License-Identifier: GPL-3.0-or-later
#include "kiss_tcp_client.h"

#include <algorithm>
#include <array>

namespace keldar {

KissTcpClient::KissTcpClient(QObject* parent)
    : QObject(parent),
      m_socket(this),
      m_retryTimer(this),
      m_connectTimer(this),
      m_provenTimer(this),
      m_deframer([this](std::span<const std::uint8_t> content) {
          // Any delivered record proves the connection, so the backoff returns to firstRetry
          // before the record is emitted.
          Proven();
          emit recordReceived(QByteArray(reinterpret_cast<const char*>(content.data()),
                                         static_cast<qsizetype>(content.size())));
      }) {
    m_retryTimer.setSingleShot(true);
    // PreciseTimer keeps the retry close to the delay the status reports in seconds.
    m_retryTimer.setTimerType(Qt::PreciseTimer);
    m_connectTimer.setSingleShot(true);
    m_provenTimer.setSingleShot(true);
    connect(&m_provenTimer, &QTimer::timeout, this, &KissTcpClient::Proven);
    connect(&m_retryTimer, &QTimer::timeout, this, &KissTcpClient::Connect);
    // A silent host goes through Lost like a socket error, so it gets the same backoff. The
    // timeout is shown in whole seconds: 10000 ms as 10.
    connect(&m_connectTimer, &QTimer::timeout, this, [this] {
        Lost(QStringLiteral("no answer within %1 s")
                 .arg(std::chrono::duration_cast<std::chrono::seconds>(m_timing.connectTimeout)
                          .count()));
    });
    connect(&m_socket, &QTcpSocket::connected, this, [this] {
        m_connectTimer.stop();
        m_status.everConnected = true;
        // If this fires before any record arrives, Proven resets the backoff all the same.
        m_provenTimer.start(m_timing.provenAfter);
        // Notices a modem that vanished without closing the connection.
        m_socket.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
        Report(ConnectionStatus::State::Receiving);
        ReadAll();
    });
    connect(&m_socket, &QTcpSocket::readyRead, this, &KissTcpClient::ReadAll);
    connect(&m_socket, &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError) { Lost(m_socket.errorString()); });
    connect(&m_socket, &QTcpSocket::disconnected, this,
            [this] { Lost(QStringLiteral("the modem closed the connection")); });
}

void KissTcpClient::Start(const QString& host, quint16 port) {
    // Stop aborts any earlier socket and timers. The status is then rebuilt, so everConnected and
    // the reason from an earlier host do not carry over.
    Stop();
    m_status = ConnectionStatus{};
    m_status.host = host;
    m_status.port = port;
    m_nextRetry = m_timing.firstRetry;
    m_running = true;
    Connect();
}

void KissTcpClient::Stop() {
    m_running = false;
    m_retryTimer.stop();
    m_connectTimer.stop();
    m_provenTimer.stop();
    m_socket.abort();
    m_deframer.Reset();
}

void KissTcpClient::Proven() {
    m_provenTimer.stop();
    m_nextRetry = m_timing.firstRetry;
}

void KissTcpClient::Connect() {
    // A retry timer that fires after Stop does nothing.
    if (!m_running) {
        return;
    }
    // A new connection starts with no half record from the old one; its bytes count only after its
    // first FEND.
    m_deframer.Reset();
    Report(ConnectionStatus::State::Connecting);
    m_connectTimer.start(m_timing.connectTimeout);
    m_socket.connectToHost(m_status.host, m_status.port, QIODevice::ReadOnly);
}

void KissTcpClient::ReadAll() {
    std::array<std::uint8_t, 65536> block;
    // Reading repeats until read returns nothing, so all buffered bytes are fed before control
    // returns to the event loop.
    while (m_socket.isReadable()) {
        qint64 count = m_socket.read(reinterpret_cast<char*>(block.data()), block.size());
        if (count <= 0) {
            return;
        }
        m_deframer.Feed(std::span(block.data(), static_cast<std::size_t>(count)));
    }
}

void KissTcpClient::Lost(const QString& reason) {
    using State = ConnectionStatus::State;
    // Once the client is waiting or closed, further errors, and the disconnected signal of the
    // same failure, are ignored. One drop therefore doubles the delay once.
    if (!m_running || m_status.state == State::WaitingToReconnect ||
        m_status.state == State::Closed) {
        return;
    }
    m_connectTimer.stop();
    // Whatever arrived before the drop is still decoded; a record cut off by it is not.
    ReadAll();
    m_provenTimer.stop();
    m_status.reason = reason;
    // With reconnecting off, the first failure or drop stops everything and reports Closed with
    // its reason.
    if (!m_reconnect) {
        m_running = false;
        m_socket.abort();
        m_deframer.Reset();
        Report(State::Closed);
        return;
    }
    auto delay = m_nextRetry;
    // With the default timing the delays run 1, 2, 4, 8, 16 s, and then 30 s each time, because 32
    // s is capped at longestRetry.
    m_nextRetry = std::min(m_nextRetry * 2, m_timing.longestRetry);
    m_status.retryIn = delay;
    // The state changes before the abort, so the signals the abort raises find it lost.
    m_status.state = State::WaitingToReconnect;
    m_socket.abort();
    m_deframer.Reset();
    m_retryTimer.start(delay);
    Report(State::WaitingToReconnect);
}

void KissTcpClient::Report(ConnectionStatus::State state) {
    m_status.state = state;
    // retryIn is kept only while waiting. The reason is cleared only on Connecting and Receiving,
    // so Closed keeps the reason set by Lost.
    if (state != ConnectionStatus::State::WaitingToReconnect) {
        m_status.retryIn = {};
    }
    if (state == ConnectionStatus::State::Connecting ||
        state == ConnectionStatus::State::Receiving) {
        m_status.reason.clear();
    }
    emit statusChanged(m_status);
}

}  // namespace keldar
