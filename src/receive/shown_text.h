// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

namespace keldar {

// Text from outside the program (a modem's timestamp, a server's answer, a file name) as a
// message shows it: codes 0-31 become their control pictures (U+2400 + code), DEL becomes
// U+2421 and the C1 codes U+0080-U+009F become U+FFFD, so a terminal or a log viewer never
// receives a control sequence from it.
QString ShownText(QStringView text);

// The same, cut to its first `most` characters followed by "…" when it is longer, so that
// one received text cannot swell a message.
QString QuotedText(QStringView text, qsizetype most = 64);

}  // namespace keldar
