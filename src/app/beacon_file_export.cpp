#include "beacon_file_export.h"

#include <QFile>
#include <QFileInfo>
#include <sstream>
#include <string>
#include <vector>

#include "decode_command.h"

namespace keldar {

QString BeaconFileSuffix(BeaconFileFormat format) {
    return format == BeaconFileFormat::Csv ? QStringLiteral("csv") : QStringLiteral("jsonl");
}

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
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot > 0) {
        name.truncate(dot);
    }
    name += u'.' + BeaconFileSuffix(format);
    return capture.left(capture.size() - info.fileName().size()) + name;
}

QString WriteBeaconFile(BeaconFileFormat format, const QString& path, const QStringList& captures) {
    std::vector<std::string> args = {
        format == BeaconFileFormat::Csv ? "--csv" : "--json", "-o",
        QFile::encodeName(path).toStdString(),
        "--",  // a capture's name may start with "-"
    };
    for (const QString& capture : captures) {
        args.push_back(QFile::encodeName(capture).toStdString());
    }
    std::ostringstream out;
    std::ostringstream err;
    // A pipe or a device among the captures was passed over by the Open command; here it
    // must not keep the window waiting either.
    if (RunDecodeCommand(args, out, err, CaptureFileKinds::RegularOnly) == 0) {
        return QString();
    }
    // The command's own messages, without its name in front of each line.
    const QString prefix = QStringLiteral("keldar-decode: ");
    QStringList reasons;
    for (QString line : QString::fromLocal8Bit(err.str()).split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(prefix)) {
            line.remove(0, prefix.size());
        }
        reasons.append(line);
    }
    return reasons.isEmpty() ? QStringLiteral("unknown error") : reasons.join(u'\n');
}

}  // namespace keldar
