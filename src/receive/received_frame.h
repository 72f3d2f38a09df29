// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <vector>

namespace keldar {

// One data frame as the receiver hands it on, after it is safe in the capture.
struct ReceivedFrame {
    std::uint8_t command = 0;  // KISS command byte: low nibble 0, high nibble the channel
    QByteArray frame;          // the AX.25 frame exactly as the modem sent it (unescaped)
    // Content of the timestamp record written before the frame (command byte 9 first): the
    // modem's own, unchanged, or the reception time as text.
    QByteArray timestampRecord;
    // The time that record gives: "YYYY-MM-DD HH:MM:SS.mmm UTC" for the reception time and the
    // binary form, the modem's text otherwise.
    QString timestampText;
    QDateTime receivedAt;  // when the frame's last byte was read, UTC
    // The two records as the capture holds them (timestamp record, then the frame's record),
    // escaped; the decode steps take the records as they are (ReceivedFrameDecoder).
    std::vector<std::uint8_t> captureBytes;
    bool recorded = false;  // false when the capture could not be written
};

}  // namespace keldar
