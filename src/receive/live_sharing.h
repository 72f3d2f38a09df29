#pragma once

#include <QObject>
#include <QString>

#include "received_frame.h"
#include "sharing_settings.h"
#include "sids_uploader.h"

namespace keldar {

// Sharing while receiving in the window: every frame received live goes to the uploader,
// and the window learns when the counts change.
class LiveSharing : public QObject {
    Q_OBJECT

public:
    LiveSharing(SharingSettings settings, QString spoolFolder, SidsTimings timings = {},
                QObject* parent = nullptr);

    // Checks the settings and opens the spool; nothing is shared when this fails.
    bool Start(QString* error);
    // Shares one frame received live, dated by the timestamp record before it.
    void Take(const ReceivedFrame& frame);

    // "N shared, M waiting"
    QString CountsText() const;
    SidsUploader& uploader() { return m_uploader; }

signals:
    void countsChanged();
    // A frame could not be spooled, or sharing had to stop.
    void problem(const QString& message);

private:
    SidsUploader m_uploader;
};

}  // namespace keldar
