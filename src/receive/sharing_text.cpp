// SPDX-License-Identifier: GPL-3.0-or-later
#include "sharing_text.h"

#include <QDir>

#include "shown_text.h"

namespace keldar {

namespace {

// "20240517T123456789Z-<hash>.sids" back to "2024-05-17T12:34:56.789Z".
QString EntryTime(const QString& entryName) {
    // The part before the first '-' must be 19 characters (8 date digits, 'T', 9 time digits,
    // 'Z'), else the name is shown whole; in "20240517T123456789Z" the hour starts at 9 and the
    // milliseconds at 15.
    const QString t = entryName.section(QLatin1Char('-'), 0, 0);
    if (t.size() != 19) {
        return entryName;
    }
    return t.mid(0, 4) + '-' + t.mid(4, 2) + '-' + t.mid(6, 2) + 'T' + t.mid(9, 2) + ':' +
           t.mid(11, 2) + ':' + t.mid(13, 2) + '.' + t.mid(15, 3) + 'Z';
}

}  // namespace

QString DryRunLine(const SidsSubmission& submission) {
    QString line = QStringLiteral("would share:");
    // Fields appear in the order SubmissionFields gives them, as plain text without form encoding.
    for (const auto& [name, value] : SubmissionFields(submission)) {
        line += QLatin1Char(' ') + name + QLatin1Char('=') + value;
    }
    return line;
}

QString OutcomeLine(const QString& entryName, SidsUploader::Outcome outcome, const QString& detail,
                    const QString& refusedFolder) {
    QString lines = detail;
    // Carriage returns are dropped and line ends joined, so "400 Bad\r\nno frame" becomes "400 Bad
    // - no frame".
    lines.remove(QLatin1Char('\r')).replace(QLatin1Char('\n'), QStringLiteral(" - "));
    // The server's words reach a terminal: its control codes are shown, never obeyed.
    const QString oneLine = ShownText(lines);
    const QString time = EntryTime(entryName);
    // WillRetry leaves the switch and gets the "not shared yet" line below, as would any outcome
    // not listed.
    switch (outcome) {
        case SidsUploader::Outcome::Sent:
            return QStringLiteral("shared %1: %2").arg(time, oneLine);
        case SidsUploader::Outcome::Refused:
            return QStringLiteral("refused %1 (kept in %2): %3")
                .arg(time, QDir::toNativeSeparators(refusedFolder), oneLine);
        case SidsUploader::Outcome::WillRetry:
            break;
    }
    return QStringLiteral("not shared yet %1: %2").arg(time, oneLine);
}

QString SharingCountsText(qsizetype shared, qsizetype waiting, qsizetype refused) {
    // Every received frame is shared, beacon or not: the count says frames.
    QString text = (shared == 1 ? QStringLiteral("%1 frame shared, %2 waiting")
                                : QStringLiteral("%1 frames shared, %2 waiting"))
                       .arg(shared)
                       .arg(waiting);
    // The refused part is added only when it is above zero, so the default of 0 leaves the text
    // short.
    if (refused > 0) {
        text += QStringLiteral(", %1 refused").arg(refused);
    }
    return text;
}

QString DefaultSpoolFolder(const QString& captureFolder) {
    return QDir(captureFolder).filePath(QStringLiteral("sids-spool"));
}

}  // namespace keldar
