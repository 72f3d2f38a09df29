#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "kiss_escape.h"

namespace keldar {

// KISS command bytes as a modem sends them: the low nibble is the command, the high nibble the
// modem's channel (port). Command 0 carries a data frame; gr-satellites' KISS server sends
// command 9 records with a timestamp before each frame.
inline constexpr std::uint8_t kTimestampRecordCommand = 9;

constexpr bool IsDataCommand(std::uint8_t command) {
    return (command & 0x0F) == 0;
}
constexpr int ChannelOf(std::uint8_t command) {
    return command >> 4;
}

// The content of the timestamp record written for a frame that came without one: command byte
// 9 and the 27 characters "YYYY-MM-DD HH:MM:SS.mmm UTC" of the reception time.
std::vector<std::uint8_t> ReceptionTimestampContent(std::int64_t millisecondsSince1970);

// The time a timestamp record's content (command byte first) gives, as text: the binary
// gr-satellites form (8 bytes of big-endian milliseconds since 1970) as
// "YYYY-MM-DD HH:MM:SS.mmm UTC", a text record as its text up to the first control character.
std::string TimestampRecordText(std::span<const std::uint8_t> content);

}  // namespace keldar
