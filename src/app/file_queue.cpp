// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_queue.h"

namespace keldar {

QStringList FileQueueFromSelection(const QString& selection, QChar separator) {
    const QChar nul(u'\0');
    if (!selection.contains(nul)) {
        return {selection};
    }
    // The added NUL closes the last piece, so every piece ends at a NUL and the loop stops once
    // indexOf finds no more; with separator '/', "D\0a\0b" becomes "D/a" and "D/b".
    const QString text = selection + nul;
    QStringList queue;
    QString directory;
    bool haveDirectory = false;
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = text.indexOf(nul, start);
        if (end < 0) {
            break;
        }
        const QString piece = text.mid(start, end - start);
        if (!haveDirectory) {
            directory = piece;
            haveDirectory = true;
        } else {
            queue.append(directory + separator + piece);
        }
        start = end + 1;
    }
    return queue;
}

}  // namespace keldar
