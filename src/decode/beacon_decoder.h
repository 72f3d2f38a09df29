// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "beacon_table.h"
#include "decoding_state.h"
#include "frame_buffer.h"

namespace keldar {

inline constexpr int kBeaconLength = 272;

// A record is a beacon when it is not a timestamp record, took exactly 272 positions and
// ended with its own FEND.
bool IsBeacon(const DecodingState& state, bool endedWithFend);

// Fills record.Values[1..27] from the beacon in `frame`, in ascending order.
void DecodeBeaconValues(const FrameBuffer& frame, BeaconRecord& record);

}  // namespace keldar
