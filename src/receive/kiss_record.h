// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "kiss_escape.h"
#include "timestamp_record.h"

namespace keldar {

// KISS command bytes as a modem sends them: the low nibble is the command, the high nibble the
// modem's channel (port). Command 0 carries a data frame; gr-satellites' KISS server sends
// timestamp records (kTimestampCommand) before each frame.
constexpr bool IsDataCommand(std::uint8_t command) {
    return (command & 0x0F) == 0;
}
constexpr int ChannelOf(std::uint8_t command) {
    return command >> 4;
}

// The content of the timestamp record written for a frame that came without one: command byte
// 9 and the 27 characters "YYYY-MM-DD HH:MM:SS.mmm UTC" of the reception time.
std::vector<std::uint8_t> ReceptionTimestampContent(std::int64_t millisecondsSince1970);

}  // namespace keldar
