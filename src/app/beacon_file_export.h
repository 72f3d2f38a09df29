// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace keldar {

// The two formats of the "TLM File" menu, each the output of one keldar-decode selector.
enum class BeaconFileFormat {
    Csv,        // "Write CSV File": keldar-decode --csv
    JsonLines,  // "Write TLM File": keldar-decode --json
};

// The extension of a format's files, without the dot: "csv" or "jsonl".
QString BeaconFileSuffix(BeaconFileFormat format);

// The save dialog's choices for a format, as "description|pattern|...".
QString BeaconFileFilter(BeaconFileFormat format);

// The file name the save dialog proposes: the capture's path with its last extension replaced
// by the format's ("/logs/pass1.kss" gives "/logs/pass1.csv"). Empty for an empty capture.
QString ProposedBeaconFilePath(const QString& capture, BeaconFileFormat format);

// Writes to `path` exactly what keldar-decode writes with the format's selector for these
// captures, through a temporary file that takes the path's place only once it is complete;
// it never replaces one of the captures. Returns the reason of a failure, or an empty text.
QString WriteBeaconFile(BeaconFileFormat format, const QString& path, const QStringList& captures);

}  // namespace keldar
