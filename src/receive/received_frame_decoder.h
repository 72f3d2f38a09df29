// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "decode_sink.h"
#include "decoding_state.h"
#include "received_frame.h"
#include "record_steps.h"

namespace keldar {

// Decodes received frames once, straight from the records the receiver deframed: a frame's
// timestamp record, then the frame's own record, go through the record steps a capture's
// records take, so the logs, the beacon table and the timestamps come out as opening the
// capture later gives them.
class ReceivedFrameDecoder {
public:
    ReceivedFrameDecoder(DecodingState& state, DecodeSink& sink);

    // With the table full, a beacon starts a new count (entry 1 on) before it is stored, as a
    // new Open command would: the window's table. Off by default: the count stops at its
    // largest number and the beacons past it keep no entry.
    void SetRestartWhenFull(bool on) { m_restartWhenFull = on; }

    struct Result {
        bool beacon = false;          // the frame's record was a beacon
        bool countRestarted = false;  // the table was full and its count started again
    };
    Result Take(const ReceivedFrame& frame);

private:
    DecodingState& m_state;
    RecordSteps m_steps;
    bool m_restartWhenFull = false;
    std::vector<std::uint8_t> m_record;  // the frame's record content, kept from frame to frame
};

}  // namespace keldar
