// SPDX-License-Identifier: GPL-3.0-or-later
#include "live_sharing.h"

#include <utility>

#include "sharing_text.h"

namespace keldar {

LiveSharing::LiveSharing(SharingSettings settings, QString spoolFolder, SidsTimings timings,
                         QObject* parent)
    : QObject(parent), m_uploader(std::move(settings), std::move(spoolFolder), timings) {
    // Each finished upload can change the counts, so it is relayed as changed.
    connect(&m_uploader, &SidsUploader::EntryFinished, this, &LiveSharing::changed);
    connect(&m_uploader, &SidsUploader::Stopped, this, [this](const QString& reason) {
        // Nothing in this class clears the stop reason, and StatusText shows it ahead of
        // everything else.
        m_stopReason = reason;
        emit changed();
    });
}

bool LiveSharing::Start(QString* error) {
    if (!m_uploader.Start(error)) {
        return false;
    }
    emit changed();
    return true;
}

void LiveSharing::Take(const ReceivedFrame& frame) {
    QString error;
    // FrameTime gets the timestamp record without its command byte, together with the reception
    // time.
    const auto result = m_uploader.Share(
        frame.frame, FrameTime(frame.timestampRecord.mid(1), frame.receivedAt), &error);
    // Only a failed spooling sets the problem. Any other result clears it, so the message lasts
    // until a frame is spooled.
    m_frameProblem = result == SidsSpool::AddResult::Failed ? error : QString();
    emit changed();
}

QString LiveSharing::StatusText() const {
    // The order sets the precedence: stop reason first, then the latest frame's problem, then the
    // counts.
    if (!m_stopReason.isEmpty()) {
        return QStringLiteral("Sharing stopped: ") + m_stopReason;
    }
    if (!m_frameProblem.isEmpty()) {
        return QStringLiteral("Frame not shared: ") + m_frameProblem;
    }
    return SharingCountsText(m_uploader.sharedCount(), m_uploader.waitingCount(),
                             m_uploader.refusedCount());
}

}  // namespace keldar
