// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "capture_recorder.h"
#include "connection_status.h"
#include "kiss_tcp_client.h"
#include "received_frame.h"

namespace keldar {

// Live reception from a KISS TCP modem into captures: every data frame is appended to the
// capture, preceded by its timestamp record (the one the modem sent just before it, or the
// reception time), and only then handed on through frameReceived, where the decode pass and
// other consumers take it. Records with other commands are ignored.
class LiveReceiver : public QObject {
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    explicit LiveReceiver(QObject* parent = nullptr);

    // The current UTC time by default; tests give a clock of their own.
    void SetClock(Clock clock) { m_clock = std::move(clock); }
    KissTcpClient& Client() { return m_client; }
    // Whether each frame waits until it is on the disk (the default); see CaptureRecorder.
    void SetSyncToDisk(bool on) { m_syncToDisk = on; }

    // Creates the first capture in `captureFolder` and starts connecting. False, with a
    // message, when the capture cannot be created; nothing is received then.
    bool Start(const QString& host, quint16 port, const QString& captureFolder, QString& error);
    // Stops receiving; the capture is complete and closed.
    void Stop();

    bool IsRunning() const { return m_recorder != nullptr; }
    QString CapturePath() const;
    const ConnectionStatus& Status() const { return m_client.Status(); }

signals:
    void statusChanged(const keldar::ConnectionStatus& status);
    // Every data frame, in order of arrival, after it was appended to the capture.
    void frameReceived(const keldar::ReceivedFrame& frame);
    // The capture could not be written (once for a run of frames that could not; each frame
    // is still handed on), or could be again, with the count of frames it lost.
    void captureFailed(const QString& message);

private:
    void TakeRecord(const QByteArray& content);

    KissTcpClient m_client;
    std::unique_ptr<CaptureRecorder> m_recorder;
    Clock m_clock;
    bool m_syncToDisk = true;
    // The modem's timestamp record not yet used by a frame.
    std::optional<QByteArray> m_pendingTimestamp;
};

}  // namespace keldar
