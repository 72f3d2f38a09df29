// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

#include "beacon_table.h"
#include "frame_buffer.h"

namespace keldar {

// One beacon as a line of JSON Lines, ending with LF, no blanks outside strings:
//   {"beacon":N,"timestamp":T,"utc":U,"frame":F,"values":{CAPTION:V,...}}
// T is the CSV's timestamp text; U its ISO 8601 form "YYYY-MM-DDTHH:MM:SS.mmmZ" when T is
// exactly "YYYY-MM-DD HH:MM:SS.mmm UTC", else null; F the 270 frame bytes (positions 2..271)
// as 540 upper-case hex digits; the values keyed by the catalogue's captions in index order.
void AppendJsonLine(std::string& out, long long number, const BeaconRecord& record,
                    const FrameBuffer& frame);

// A stored value as a JSON number: an integral value of magnitude below 1e15 as an integer
// (a negative zero as 0), any other as the shortest text that reads back to the same double.
// JSON has no NaN or infinity: those are written as null.
void AppendJsonNumber(std::string& out, double v);

// "2024-05-17 12:34:56.789 UTC" gives "2024-05-17T12:34:56.789Z"; any other text gives "".
std::string IsoUtcText(std::string_view timestamp);

}  // namespace keldar
