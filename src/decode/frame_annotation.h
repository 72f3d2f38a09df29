// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "frame_buffer.h"

namespace keldar {

// Record positions of the AX.25 address fields.
inline constexpr int kDestinationFirst = 2;
inline constexpr int kSourceFirst = 9;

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

}  // namespace keldar
