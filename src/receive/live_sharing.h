// SPDX-License-Identifier: GPL-3.0-or-later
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

    // The sharing part of the status line: "N frames shared, M waiting", with ", K refused" once
    // the server has refused frames (each is kept with its answer in the spool's refused folder);
    // or why sharing stopped; or why the latest frame could not be spooled, until one is.
    QString StatusText() const;
    SidsUploader& uploader() { return m_uploader; }

signals:
    // StatusText has changed.
    void changed();

private:
    SidsUploader m_uploader;
    QString m_stopReason;
    QString m_frameProblem;
};

}  // namespace keldar
