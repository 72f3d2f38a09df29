#include "live_sharing.h"

#include <utility>

#include "sharing_text.h"

namespace keldar {

LiveSharing::LiveSharing(SharingSettings settings, QString spoolFolder, SidsTimings timings,
                         QObject* parent)
    : QObject(parent), m_uploader(std::move(settings), std::move(spoolFolder), timings) {
    connect(&m_uploader, &SidsUploader::EntryFinished, this, &LiveSharing::countsChanged);
    connect(&m_uploader, &SidsUploader::Stopped, this, [this](const QString& reason) {
        emit problem(QStringLiteral("Sharing stopped: ") + reason);
    });
}

bool LiveSharing::Start(QString* error) {
    if (!m_uploader.Start(error)) {
        return false;
    }
    emit countsChanged();
    return true;
}

void LiveSharing::Take(const ReceivedFrame& frame) {
    QString error;
    const auto result = m_uploader.Share(
        frame.frame, FrameTime(frame.timestampRecord.mid(1), frame.receivedAt), &error);
    if (result == SidsSpool::AddResult::Failed) {
        emit problem(QStringLiteral("Frame not shared: ") + error);
    }
    emit countsChanged();
}

QString LiveSharing::CountsText() const {
    return SharingCountsText(m_uploader.sharedCount(), m_uploader.waitingCount());
}

}  // namespace keldar
