#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "frame_buffer.h"

namespace keldar {

// Record positions of the AX.25 address fields.
inline constexpr int kDestinationFirst = 2;
inline constexpr int kSourceFirst = 9;
inline constexpr int kTimestampCommand = 9;
inline constexpr int kTimestampPositions = 28;

// The address at positions first..first+5 with its SSID byte at first+6: characters shifted
// back by one bit, blanks trimmed at both ends, "-SSID" appended for SSIDs 1 to 15.
std::string AddressText(const FrameBuffer& frame, int first);
void AssignAddressText(std::string& text, const FrameBuffer& frame, int first);

// "XX " for each of positions 1..length (positions past 512 have no entry).
std::string HexLine(const FrameBuffer& frame, int length);
void AppendHexLine(std::string& out, const FrameBuffer& frame, int length);

// "<destination>---<source>|  <length>"
std::string FrameLogLine(std::string_view destination, std::string_view source, int length);
void AppendFrameLogLine(std::string& out, std::string_view destination, std::string_view source,
                        int length);
// "<source> | <length>"
std::string BeaconLogLine(std::string_view source, int length);
void AppendBeaconLogLine(std::string& out, std::string_view source, int length);

// The timestamp text a timestamp record (command byte 9 at position 1) sets: positions 1 to 28
// as characters, the command byte giving the leading TAB. A gr-satellites record (exactly
// 10 positions ending with its FEND: the command byte and 8 bytes of big-endian milliseconds
// since 1970 whose first two are zero) instead gives a TAB and "YYYY-MM-DD HH:MM:SS.mmm UTC",
// the same shape as a text record.
std::string TimestampText(const FrameBuffer& frame, int length, bool endedWithFend);

// The milliseconds since 1970 that a gr-satellites timestamp's 8 data bytes hold (big-endian,
// the first two zero, before the year 10000); nothing for any other bytes.
std::optional<std::int64_t> BinaryTimestampMilliseconds(std::span<const std::uint8_t> data);

// "YYYY-MM-DD HH:MM:SS.mmm UTC" for milliseconds since 1970-01-01 00:00 UTC.
std::string UtcTimestampText(std::int64_t milliseconds);

}  // namespace keldar
