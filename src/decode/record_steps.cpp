// SPDX-License-Identifier: GPL-3.0-or-later
#include "record_steps.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "beacon_decoder.h"
#include "frame_annotation.h"
#include "kiss_escape.h"
#include "timestamp_record.h"

namespace keldar {

RecordSteps::RecordSteps(DecodingState& state, DecodeSink& sink)
    : m_state(state), m_sink(sink), m_kept(sink.LogsKept()) {
    m_line.reserve(3 * FrameBuffer::kPositions);
}

void RecordSteps::Process(bool endedWithFend) {
    const FrameBuffer& frame = m_state.Frame;
    // A record that read no byte (a FEND at the very end of a file) finds the buffer as the
    // record before left it: the timestamp stays the one that record gave, binary ones too.
    if (frame(1) == kTimestampCommand && m_state.FrameLength > 0) {
        m_state.CurrentTimestamp = TimestampText(frame, m_state.FrameLength, endedWithFend);
    }
    if (m_kept.frameLog) {
        AssignAddressText(m_destination, frame, kDestinationFirst);
        AssignAddressText(m_source, frame, kSourceFirst);
        m_line.clear();
        AppendFrameLogLine(m_line, m_destination, m_source, m_state.FrameLength);
        m_sink.AppendFrameLog(m_line);
    }

    if (!IsBeacon(m_state, endedWithFend)) {
        return;
    }
    // The count stops at the largest number it can hold. A beacon past it is still logged,
    // but has no table entry of its own and overwrites none.
    bool stored = m_state.BeaconCount < std::numeric_limits<std::int16_t>::max();
    if (stored) {
        ++m_state.BeaconCount;
    }
    if (m_kept.beaconLog) {
        if (!m_kept.frameLog) {
            AssignAddressText(m_source, frame, kSourceFirst);
        }
        m_line.clear();
        AppendBeaconLogLine(m_line, m_source, m_state.FrameLength);
        m_sink.AppendBeaconLog(m_line);
    }
    if (m_kept.hexDump) {
        m_line.clear();
        AppendHexLine(m_line, frame, m_state.FrameLength);
        m_sink.AppendHexDump(m_line);
    }
    if (stored) {
        BeaconRecord& record = m_state.Table.Entry(m_state.BeaconCount);
        record.Timestamp = m_state.CurrentTimestamp;
        DecodeBeaconValues(frame, record);
        m_sink.BeaconStored(m_state.BeaconCount, record);
    }
}

void AssembleDeframedRecord(DecodingState& state, std::span<const std::uint8_t> content) {
    constexpr std::size_t kLengthLimit = std::numeric_limits<std::int16_t>::max();
    std::uint8_t* const frame = state.Frame.Positions();
    const std::size_t stored = std::min<std::size_t>(content.size(), FrameBuffer::kPositions);
    if (stored > 0) {
        std::memcpy(frame + 1, content.data(), stored);
    }
    const std::size_t length = std::min(content.size() + 1, kLengthLimit);
    state.Frame.Store(static_cast<int>(length), kFend);
    state.FrameLength = static_cast<std::int16_t>(length);
}

}  // namespace keldar
