#include "capture_scanner.h"

#include <limits>

#include "record_steps.h"

namespace keldar {

CaptureScanner::CaptureScanner(DecodingState& state, WindowOperations& window)
    : m_state(state), m_window(window) {}

bool CaptureScanner::Feed(std::span<const std::uint8_t> bytes) {
    for (std::uint8_t b : bytes) {
        if (m_stopped) {
            return false;
        }
        switch (m_phase) {
            case Phase::BetweenRecords:
                if (b == kFend) {
                    m_state.FrameLength = 0;
                    m_phase = Phase::InsideRecord;
                } else {
                    m_phase = Phase::DamagedStretch;
                }
                break;
            case Phase::DamagedStretch:
                if (b == kFend) {
                    EndDamagedStretch();
                }
                break;
            case Phase::InsideRecord:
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
    ProcessRecord(m_state, m_window, endedWithFend);
    m_stopped = !m_window.PumpEvents();
    return !m_stopped;
}

bool CaptureScanner::EndDamagedStretch() {
    m_phase = Phase::BetweenRecords;
    m_stopped = !m_window.PumpEvents();
    return !m_stopped;
}

}  // namespace keldar
