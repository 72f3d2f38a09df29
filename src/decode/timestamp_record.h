// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "frame_buffer.h"

namespace keldar {

// Timestamp records, read the same way for captures, live reception and sharing. A timestamp
// record is command byte 9 followed either by text ("2024-05-17 12:34:56.789 UTC" as this
// program writes it, or whatever a modem sent) or by gr-satellites' binary form: 8 bytes of
// big-endian milliseconds since 1970-01-01 00:00 UTC whose first two are zero.
inline constexpr int kTimestampCommand = 9;
inline constexpr int kTimestampPositions = 28;

// The milliseconds of the binary form's 8 data bytes (before the year 10000); nothing for any
// other bytes. A text timestamp never starts with two NUL characters, which tells them apart.
std::optional<std::int64_t> BinaryTimestampMilliseconds(std::span<const std::uint8_t> data);

// The milliseconds a timestamp record's data (the bytes after the command byte) stand for: the
// binary form, or exactly the text "YYYY-MM-DD HH:MM:SS.mmm UTC" of a valid date and time;
// nothing for any other data.
std::optional<std::int64_t> TimestampRecordMilliseconds(std::span<const std::uint8_t> data);

// "YYYY-MM-DD HH:MM:SS.mmm UTC" for milliseconds since 1970-01-01 00:00 UTC.
std::string UtcTimestampText(std::int64_t milliseconds);

// The time a timestamp record's content (command byte first) gives, as a status line shows
// it: the binary form as "YYYY-MM-DD HH:MM:SS.mmm UTC", a text record as its text up to the
// first control character.
std::string TimestampRecordText(std::span<const std::uint8_t> content);

// The timestamp text a record assembled by a decode pass sets, as the beacon table stores it:
// positions 1 to 28 as characters, the command byte giving the leading TAB. The binary form
// (exactly 10 positions ending with its FEND) instead gives a TAB and
// "YYYY-MM-DD HH:MM:SS.mmm UTC", the same shape as a text record.
std::string TimestampText(const FrameBuffer& frame, int length, bool endedWithFend);

}  // namespace keldar
