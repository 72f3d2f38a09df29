// SPDX-License-Identifier: GPL-3.0-or-later
#include "status_text.h"

namespace keldar {

namespace {

const QString kEllipsis = QStringLiteral("…");

// The path with `kept` characters of its folders left, half from their start and half from
// their end, and the ellipsis between.
QString ShortenedPath(QStringView folders, QStringView fileName, qsizetype kept) {
    const qsizetype head = (kept + 1) / 2;
    const qsizetype tail = kept - head;
    return folders.left(head).toString() + kEllipsis + folders.right(tail).toString() +
           fileName.toString();
}

}  // namespace

QString FitStatusText(const StatusText& text, int room,
                      const std::function<int(QStringView)>& width) {
    const QString whole = text.Whole();
    if (width(whole) <= room) {
        return whole;
    }
    // The file name begins at the last separator, which stays with it.
    const qsizetype separator = std::max(text.path.lastIndexOf(u'/'), text.path.lastIndexOf(u'\\'));
    if (separator <= 0) {
        return whole;  // no folders to give way
    }
    const QStringView folders = QStringView(text.path).left(separator);
    const QStringView fileName = QStringView(text.path).mid(separator);
    const auto fits = [&](qsizetype kept) {
        return width(text.before + ShortenedPath(folders, fileName, kept) + text.after) <= room;
    };
    // The most characters of the folders that still fit (none at the least).
    qsizetype low = 0;
    qsizetype high = folders.size() - 1;
    while (low < high) {
        const qsizetype middle = (low + high + 1) / 2;
        if (fits(middle)) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return text.before + ShortenedPath(folders, fileName, low) + text.after;
}

}  // namespace keldar
