// SPDX-License-Identifier: GPL-3.0-or-later
#include "shown_text.h"

namespace keldar {

QString ShownText(QStringView text) {
    QString shown = text.toString();
    // Each UTF-16 unit is replaced in place, so the text keeps its length: ESC (0x1B) becomes
    // U+241B and 0x85 becomes U+FFFD.
    for (QChar& c : shown) {
        const char16_t code = c.unicode();
        if (code < 0x20) {
            c = QChar(0x2400 + code);
        } else if (code == 0x7F) {
            c = QChar(0x2421);
        } else if (code >= 0x80 && code <= 0x9F) {
            c = QChar(0xFFFD);
        }
    }
    return shown;
}

QString QuotedText(QStringView text, qsizetype most) {
    // The limit counts UTF-16 units, so the result is at most most + 1 units with the ellipsis.
    if (text.size() <= most) {
        return ShownText(text);
    }
    return ShownText(text.first(most)) + QChar(0x2026);
}

}  // namespace keldar
