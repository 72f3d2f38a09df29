// SPDX-License-Identifier: GPL-3.0-or-later
#include "beacon_file_export.h"

#include <QFile>
#include <QFileInfo>
#include <string>
#include <vector>

#include "capture_export.h"

namespace keldar {

QString BeaconFileSuffix(BeaconFileFormat format) {
    return format == BeaconFileFormat::Csv ? QStringLiteral("csv") : QStringLiteral("jsonl");
}

// Each choice is a description then its pattern, separated by '|'; the second choice always offers
// all files.
QString BeaconFileFilter(BeaconFileFormat format) {
    return format == BeaconFileFormat::Csv
               ? QStringLiteral("CSV Files (*.csv)|*.csv|All Files (*.*)|*.*")
               : QStringLiteral("TLM Files (*.jsonl)|*.jsonl|All Files (*.*)|*.*");
}

QString ProposedBeaconFilePath(const QString& capture, BeaconFileFormat format) {
    if (capture.isEmpty()) {
        return QString();
    }
    const QFileInfo info(capture);
    QString name = info.fileName();
    // Only the last extension goes: "a.b.kss" gives "a.b.csv". With dot at 0, as in ".kss", the
    // whole name stays and ".csv" is added, giving ".kss.csv"; a name with no dot just gets the
    // suffix.
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot > 0) {
        name.truncate(dot);
    }
    name += u'.' + BeaconFileSuffix(format);
    // The directory part is kept exactly as given, by taking the path before the file name:
    // "/logs/pass1.kss" keeps "/logs/" and adds "pass1.csv".
    return capture.left(capture.size() - info.fileName().size()) + name;
}

QString WriteBeaconFile(BeaconFileFormat format, const QString& path, const QStringList& captures) {
    std::vector<std::string> files;
    for (const QString& capture : captures) {
        // QFile::encodeName turns each name into the local 8-bit bytes that file functions take.
        files.push_back(QFile::encodeName(capture).toStdString());
    }
    QStringList reasons;
    // Every problem reported during the export is gathered, so that all of them can be returned
    // together.
    const ProblemReport report = [&reasons](const std::string& message) {
        reasons.append(QString::fromLocal8Bit(message));
    };
    // A pipe or a device among the captures was passed over by the Open command; here it
    // must not keep the window waiting either.
    const ExportOutcome outcome = ExportCapturesToFile(
        format == BeaconFileFormat::Csv ? OutputSelector::Csv : OutputSelector::Json,
        QFile::encodeName(path).toStdString(), files, report, CaptureFileKinds::RegularOnly);
    if (outcome.Succeeded()) {
        return QString();
    }
    // An empty result means success, so a failure that reported nothing still returns a non-empty
    // text. Several reasons come back one per line.
    return reasons.isEmpty() ? QStringLiteral("unknown error") : reasons.join(u'\n');
}

}  // namespace keldar
