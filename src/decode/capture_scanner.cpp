#include "capture_scanner.h"

#include <algorithm>
#include <limits>

namespace keldar {

CaptureScanner::CaptureScanner(DecodingState& state, WindowOperations& window)
    : m_state(state), m_window(window), m_recordSteps(state, window) {}

namespace {

// Bytes with a framing meaning inside a record; every other byte is stored as it is.
constexpr bool IsFramingByte(std::uint8_t b) {
    return b == kFend || b == kFesc || b == kTfend || b == kTfesc;
}

}  // namespace

bool CaptureScanner::Feed(std::span<const std::uint8_t> bytes) {
    const std::uint8_t* next = bytes.data();
    const std::uint8_t* const end = next + bytes.size();
    while (next != end) {
        if (m_stopped) {
            return false;
        }
        switch (m_phase) {
            case Phase::BetweenRecords:
                if (*next++ == kFend) {
                    m_state.FrameLength = 0;
                    m_phase = Phase::InsideRecord;
                } else {
                    m_phase = Phase::DamagedStretch;
                }
                break;
            case Phase::DamagedStretch:
                next = std::find(next, end, kFend);
                if (next != end) {
                    ++next;
                    EndDamagedStretch();
                }
                break;
            case Phase::InsideRecord: {
                // Most bytes of a record are ordinary and land in the buffer one after the
                // other; this loop takes them without the checks the framing bytes need.
                int length = m_state.FrameLength;
                while (next != end && length < FrameBuffer::kPositions && !IsFramingByte(*next)) {
                    m_state.Frame.StoreInRange(++length, *next++);
                }
                m_state.FrameLength = static_cast<std::int16_t>(length);
                if (next == end) {
                    break;
                }
                std::uint8_t b = *next++;
                if (b == kFend) {
                    TakePosition();
                    m_state.Frame.Store(m_state.FrameLength, kFend);
                    EndRecord(true);
                } else {
                    TakeRecordByte(b);
                }
                break;
            }
        }
    }
    return !m_stopped;
}

bool CaptureScanner::Finish() {
    if (m_stopped) {
        return false;
    }
    if (m_phase == Phase::InsideRecord) {
        EndRecord(false);
    } else if (m_phase == Phase::DamagedStretch) {
        EndDamagedStretch();
    }
    return !m_stopped;
}

// The count stops at 32767; the record is still read up to its FEND.
void CaptureScanner::TakePosition() {
    if (m_state.FrameLength < std::numeric_limits<std::int16_t>::max()) {
        ++m_state.FrameLength;
    }
}

void CaptureScanner::TakeRecordByte(std::uint8_t b) {
    // A FESC takes a position and leaves it unwritten; the TFEND or TFESC that consumes it
    // writes into that same position, even when it comes in a later record.
    if (b == kFesc) {
        TakePosition();
        m_state.EscapePending = true;
        return;
    }
    if ((b == kTfend || b == kTfesc) && m_state.EscapePending) {
        m_state.Frame.Store(m_state.FrameLength, b == kTfend ? kFend : kFesc);
        m_state.EscapePending = false;
        return;
    }
    TakePosition();
    m_state.Frame.Store(m_state.FrameLength, b);
}

bool CaptureScanner::EndRecord(bool endedWithFend) {
    m_phase = Phase::BetweenRecords;
    m_recordSteps.Process(endedWithFend);
    m_stopped = !m_window.PumpEvents();
    return !m_stopped;
}

bool CaptureScanner::EndDamagedStretch() {
    m_phase = Phase::BetweenRecords;
    m_stopped = !m_window.PumpEvents();
    return !m_stopped;
}

}  // namespace keldar
