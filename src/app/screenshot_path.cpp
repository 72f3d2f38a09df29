// SPDX-License-Identifier: GPL-3.0-or-later
#include "screenshot_path.h"

namespace keldar {

QString BitmapPath(const QString& currentFile, const QString& imagePath, QChar separator,
                   ImagePathOrigin origin) {
    // lastIndexOf gives -1 when the character is missing, so +1 turns both into the 1-based
    // positions b and d, with 0 for "none".
    const qsizetype b = currentFile.lastIndexOf(separator) + 1;
    const qsizetype d = currentFile.lastIndexOf(QLatin1Char('.')) + 1;
    // The name starts at 1-based position b + 1, which is index b.
    QString name = currentFile.mid(b, d + 1);
    if (origin == ImagePathOrigin::ConfigFile) {
        return imagePath + name.replace(QStringLiteral("kss"), QStringLiteral("bmp"));
    }
    QString path = imagePath + name;
    path.replace(QStringLiteral("kss"), QStringLiteral("bmp"), Qt::CaseSensitive);
    return path;
}

}  // namespace keldar
