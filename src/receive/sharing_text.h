// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "sids_submission.h"
#include "sids_uploader.h"

namespace keldar {

// The lines the receivers show about sharing: what a dry run would send, how each attempt
// ended, and the counts for a status line.

// "would share: noradID=99999 source=DL1ABC-7 timestamp=... version=0.3" (the fields as they
// are, not encoded).
QString DryRunLine(const SidsSubmission& submission);

// "shared 2024-05-17T12:34:56.789Z: 201 Created", "refused 2024-...Z (kept in FOLDER): 400 ...",
// "not shared yet 2024-...Z: REASON; trying again in 10 s". `entryName` is the spool entry's.
QString OutcomeLine(const QString& entryName, SidsUploader::Outcome outcome, const QString& detail,
                    const QString& refusedFolder);

// "3 frames shared, 1 waiting" ("1 frame shared, ..."), and ", 2 refused" when the server
// refused frames.
QString SharingCountsText(qsizetype shared, qsizetype waiting, qsizetype refused = 0);

// The spool beside the captures: FOLDER/sids-spool.
QString DefaultSpoolFolder(const QString& captureFolder);

}  // namespace keldar
