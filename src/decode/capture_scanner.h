#pragma once

#include <cstdint>
#include <span>

#include "decoding_state.h"
#include "record_steps.h"
#include "window_operations.h"

namespace keldar {

inline constexpr std::uint8_t kFend = 0xC0;
inline constexpr std::uint8_t kFesc = 0xDB;
inline constexpr std::uint8_t kTfend = 0xDC;
inline constexpr std::uint8_t kTfesc = 0xDD;

// Undoes the KISS framing of a capture, one byte at a time in file order, and runs the
// per-record steps for every record it assembles. Window events are pumped after every
// record and after every skipped damaged stretch.
class CaptureScanner {
public:
    CaptureScanner(DecodingState& state, WindowOperations& window);

    // Consumes the next bytes of the capture. Returns false once the window has asked the
    // pass to stop; nothing more is consumed then.
    bool Feed(std::span<const std::uint8_t> bytes);

    // The capture has no more bytes: a record still open is cut short and processed (it is
    // never a beacon), a damaged stretch still being skipped ends. Returns false when the
    // window asked the pass to stop.
    bool Finish();

private:
    enum class Phase { BetweenRecords, DamagedStretch, InsideRecord };

    void TakeRecordByte(std::uint8_t b);
    void TakePosition();
    bool EndRecord(bool endedWithFend);
    bool EndDamagedStretch();

    DecodingState& m_state;
    WindowOperations& m_window;
    RecordSteps m_recordSteps;
    Phase m_phase = Phase::BetweenRecords;
    bool m_stopped = false;
};

}  // namespace keldar
