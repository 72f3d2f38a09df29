// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <optional>

namespace keldar::nconvert {

// The one command line the converter takes, in this order:
//   -out png -transpcolor R G B -colors N [-quiet] [-D] FILE
struct Options {
    QRgb transparentColour = 0;  // opaque RGB; pixels of exactly this colour become transparent
    int colours = 256;           // at most this many palette entries, the transparent one included
    bool quiet = false;          // no report line on success
    bool deleteInput = false;    // remove FILE once the PNG is written completely
    QString inputPath;
};

// The options, or nothing with the reason in *error.
std::optional<Options> ParseArguments(const QStringList& arguments, QString* error);

// FILE with its last extension replaced by ".png", or ".png" appended when its name has none.
QString PngPathFor(const QString& inputPath);

// The image as an 8-bit palette image of at most `colours` entries: pixels of transparentColour
// (and pixels that are already fully transparent) share one fully transparent entry, the other
// colours are kept exactly when they fit and otherwise reduced by median cut.
QImage ReduceColours(const QImage& image, int colours, QRgb transparentColour);

// The whole program over its arguments (without the program name). Returns the exit status:
// 0 done, 1 the conversion failed, 2 the command line was refused.
int Run(const QStringList& arguments, QTextStream& out, QTextStream& err);

}  // namespace keldar::nconvert
