// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>

#include "decode_sink.h"
#include "decoding_state.h"
#include "kiss_escape.h"
#include "record_steps.h"

namespace keldar {

// Undoes the KISS framing of a capture in file order and runs the per-record steps for every
// record it assembles, asking the sink whether to stop as the spacing says.
class CaptureScanner {
public:
    CaptureScanner(DecodingState& state, DecodeSink& sink, StopCheckSpacing spacing = {});

    // Consumes the next bytes of the capture. Returns false once the sink has asked the
    // pass to stop; nothing more is consumed then.
    bool Feed(std::span<const std::uint8_t> bytes);

    // The capture has no more bytes: a record still open is cut short and processed (it is
    // never a beacon), a damaged stretch still being skipped ends. Returns false when the
    // sink asked the pass to stop.
    bool Finish();

    // Bytes consumed so far, and how many of them lie before the end of the last record or
    // damaged stretch: a reader that resumes a growing capture starts again there.
    std::uint64_t BytesConsumed() const { return m_consumed; }
    std::uint64_t BoundaryOffset() const {
        return m_phase == Phase::BetweenRecords ? m_consumed : m_boundary;
    }
    // The consumed bytes end inside a record, which more bytes may still complete.
    bool InsideRecord() const { return m_phase == Phase::InsideRecord; }

private:
    enum class Phase { BetweenRecords, DamagedStretch, InsideRecord };

    const std::uint8_t* Scan(const std::uint8_t* next, const std::uint8_t* end);

    DecodingState& m_state;
    DecodeSink& m_sink;
    RecordSteps m_recordSteps;
    StopCheckSpacing m_spacing;
    Phase m_phase = Phase::BetweenRecords;
    bool m_stopped = false;
    long m_budget;  // bytes left before the next question to the sink
    std::uint64_t m_consumed = 0;
    std::uint64_t m_boundary = 0;  // where the record or damaged stretch in progress started
};

}  // namespace keldar
