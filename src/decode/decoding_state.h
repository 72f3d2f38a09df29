// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "beacon_table.h"
#include "frame_buffer.h"

namespace keldar {

// The decoding state that lives for the whole run of the program and is shared by every
// decode pass: the frame being assembled, the latest timestamp text and the beacon table.
struct DecodingState {
    FrameBuffer Frame;             // never cleared between records or passes
    std::int16_t FrameLength = 0;  // positions taken by the current record, stops at 32767
    bool EscapePending = false;    // a FESC waiting for its TFEND or TFESC; cleared per pass
    std::string CurrentTimestamp;  // text of the latest timestamp record, never cleared
    BeaconTable Table;
    std::int16_t BeaconCount = 0;  // beacons of the current Open command, stops at 32767
};

}  // namespace keldar
