// SPDX-License-Identifier: GPL-3.0-or-later
#include "received_frame_decoder.h"

#include "beacon_decoder.h"
#include "byte_span.h"
#include "decode_capture_file.h"

namespace keldar {

ReceivedFrameDecoder::ReceivedFrameDecoder(DecodingState& state, DecodeSink& sink)
    : m_state(state), m_steps(state, sink) {}

ReceivedFrameDecoder::Result ReceivedFrameDecoder::Take(const ReceivedFrame& frame) {
    Result result;
    // A timestamp record, when the frame has one, is assembled and run through the record steps
    // before the frame's own record, the order the two take in a capture.
    if (!frame.timestampRecord.isEmpty()) {
        AssembleDeframedRecord(m_state, BytesOf(frame.timestampRecord));
        m_steps.Process(true);
    }
    // The record is rebuilt in the same vector each time: the command byte first, then the frame's
    // bytes, so the storage is reused from frame to frame.
    m_record.assign(1, frame.command);
    const std::span<const std::uint8_t> bytes = BytesOf(frame.frame);
    m_record.insert(m_record.end(), bytes.begin(), bytes.end());
    AssembleDeframedRecord(m_state, m_record);
    result.beacon = IsBeacon(m_state, true);
    // Only a beacon that arrives with BeaconCount at kCapacity, and only with the restart on,
    // starts a new count; StartOpenCommand runs before Process, so that beacon is stored under the
    // new count.
    if (result.beacon && m_restartWhenFull && m_state.BeaconCount >= BeaconTable::kCapacity) {
        StartOpenCommand(m_state);
        result.countRestarted = true;
    }
    m_steps.Process(true);
    return result;
}

}  // namespace keldar
