// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChar>
#include <QDir>
#include <QString>

#include "config_file.h"

namespace keldar {

// The screenshot's bitmap path for the capture currentFile: imagePath followed directly by the
// capture's name, cut to at most d + 1 characters where d is the 1-based position of the last
// "." of the whole path, then every lower-case "kss" of the result turned into "bmp". The name
// starts after the last separator; no separator is added after imagePath.
//
// The cut is plain on purpose, with these results: a capture without a dot gives a
// one-character name, a dot in a directory cuts the name short, and an empty currentFile gives
// imagePath itself.
//
// An imagePath from conf.ini is used as written: only the name's "kss" turn into "bmp". (Where
// paths ignore case the file's path is upper-cased and has no lower-case "kss" anyway; where
// its letters are kept, a folder such as /home/kss/shots/ must stay that folder.)
QString BitmapPath(const QString& currentFile, const QString& imagePath,
                   QChar separator = QDir::separator(),
                   ImagePathOrigin origin = ImagePathOrigin::Default);

}  // namespace keldar
