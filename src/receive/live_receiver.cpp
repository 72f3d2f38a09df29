// SPDX-License-Identifier: GPL-3.0-or-later
#include "live_receiver.h"

#include "byte_span.h"
#include "kiss_record.h"

namespace keldar {

LiveReceiver::LiveReceiver(QObject* parent)
    : QObject(parent), m_client(this), m_clock([] { return QDateTime::currentDateTimeUtc(); }) {
    connect(&m_client, &KissTcpClient::recordReceived, this, &LiveReceiver::TakeRecord);
    connect(&m_client, &KissTcpClient::statusChanged, this, [this](const ConnectionStatus& status) {
        // A timestamp belongs to the frame that follows it on the same connection.
        if (status.state != ConnectionStatus::State::Receiving) {
            m_pendingTimestamp.reset();
        }
        emit statusChanged(status);
    });
}

bool LiveReceiver::Start(const QString& host, quint16 port, const QString& captureFolder,
                         QString& error) {
    // Any earlier capture is closed and the client stopped before a new capture is created.
    Stop();
    auto recorder = std::make_unique<CaptureRecorder>(captureFolder);
    recorder->SetSyncToDisk(m_syncToDisk);
    // The recorder is kept only once its first capture exists. On failure it is destroyed here and
    // the client is not started, so IsRunning stays false.
    if (!recorder->Start(m_clock(), error)) {
        return false;
    }
    m_recorder = std::move(recorder);
    m_client.Start(host, port);
    return true;
}

void LiveReceiver::Stop() {
    m_client.Stop();
    m_pendingTimestamp.reset();
    m_recorder.reset();
}

QString LiveReceiver::CapturePath() const {
    return m_recorder ? m_recorder->CurrentPath() : QString();
}

void LiveReceiver::TakeRecord(const QByteArray& content) {
    // Records that arrive after Stop, and empty records, are dropped.
    if (!m_recorder || content.isEmpty()) {
        return;
    }
    const auto command = static_cast<std::uint8_t>(content[0]);
    if (command == kTimestampCommand) {
        // A later timestamp replaces an unused earlier one, so only the last one before a frame is
        // used.
        m_pendingTimestamp = content;
        return;
    }
    // Only command 0 on any channel passes: 0x10, channel 1 data, does, while 0x01 does not.
    if (!IsDataCommand(command)) {
        return;
    }

    ReceivedFrame frame;
    frame.command = command;
    // The frame is the content without its command byte.
    frame.frame = content.mid(1);
    frame.receivedAt = m_clock().toUTC();
    if (m_pendingTimestamp) {
        frame.timestampRecord = *m_pendingTimestamp;
        m_pendingTimestamp.reset();
    } else {
        // With no timestamp from the modem, the reception time is written as a timestamp record of
        // the same form.
        auto stamp = ReceptionTimestampContent(frame.receivedAt.toMSecsSinceEpoch());
        frame.timestampRecord = QByteArray(reinterpret_cast<const char*>(stamp.data()),
                                           static_cast<qsizetype>(stamp.size()));
    }
    frame.timestampText = QString::fromLatin1(TimestampRecordText(BytesOf(frame.timestampRecord)));
    // Both records are appended as one block, so a failed write cuts off the timestamp together
    // with its frame.
    AppendKissRecord(frame.captureBytes, BytesOf(frame.timestampRecord));
    AppendKissRecord(frame.captureBytes, BytesOf(content));

    QString message;
    // The frame is handed on even when the capture could not take it; recorded tells which
    // happened.
    frame.recorded = m_recorder->Append(frame.captureBytes, frame.receivedAt, message);
    if (!message.isEmpty()) {
        emit captureFailed(message);
    }
    emit frameReceived(frame);
}

}  // namespace keldar
