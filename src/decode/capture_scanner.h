#pragma once

#include <chrono>
#include <cstdint>
#include <span>

#include "decoding_state.h"
#include "kiss_escape.h"
#include "pump_schedule.h"
#include "record_steps.h"
#include "window_operations.h"

namespace keldar {

// Undoes the KISS framing of a capture in file order and runs the per-record steps for every
// record it assembles. Window events are pumped as the schedule says.
class CaptureScanner {
public:
    CaptureScanner(DecodingState& state, WindowOperations& window, PumpSchedule schedule = {});

    // Consumes the next bytes of the capture. Returns false once the window has asked the
    // pass to stop; nothing more is consumed then.
    bool Feed(std::span<const std::uint8_t> bytes);

    // The capture has no more bytes: a record still open is cut short and processed (it is
    // never a beacon), a damaged stretch still being skipped ends. Returns false when the
    // window asked the pass to stop.
    bool Finish();

    // Bytes consumed so far, and how many of them lie before the end of the last record or
    // damaged stretch: a reader that resumes a growing capture starts again there.
    std::uint64_t BytesConsumed() const { return m_consumed; }
    std::uint64_t BoundaryOffset() const { return m_boundary; }
    // The consumed bytes end inside a record, which more bytes may still complete.
    bool InsideRecord() const { return m_phase == Phase::InsideRecord; }

private:
    enum class Phase { BetweenRecords, DamagedStretch, InsideRecord };

    const std::uint8_t* Scan(const std::uint8_t* next, const std::uint8_t* end);
    void CheckClock();

    DecodingState& m_state;
    WindowOperations& m_window;
    RecordSteps m_recordSteps;
    PumpSchedule m_schedule;
    Phase m_phase = Phase::BetweenRecords;
    bool m_stopped = false;
    long m_budget;  // bytes left before the next look at the clock
    bool m_pumped = false;
    std::chrono::steady_clock::time_point m_lastPump;
    std::uint64_t m_consumed = 0;
    std::uint64_t m_boundary = 0;
};

}  // namespace keldar
