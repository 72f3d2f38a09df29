// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture_scanner.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace keldar {

CaptureScanner::CaptureScanner(DecodingState& state, DecodeSink& sink, StopCheckSpacing spacing)
    : m_state(state),
      m_sink(sink),
      m_recordSteps(state, sink),
      m_spacing(spacing),
      m_budget(spacing.checkBytes) {}

namespace {

constexpr int kLengthLimit = std::numeric_limits<std::int16_t>::max();

// The first occurrence of b in [from, end), or end.
const std::uint8_t* Find(const std::uint8_t* from, const std::uint8_t* end, std::uint8_t b) {
    const void* found = std::memchr(from, b, static_cast<std::size_t>(end - from));
    return found ? static_cast<const std::uint8_t*>(found) : end;
}

// A byte takes the next position; the count stops at the largest length a record can have.
void Take(int& length) {
    if (length < kLengthLimit) {
        ++length;
    }
}

void Store(std::uint8_t* frame, int position, std::uint8_t b) {
    if (FrameBuffer::InRange(position)) {
        frame[position] = b;
    }
}

// Copies the run [from, to) of ordinary bytes after the `length` positions taken so far, as
// far as the frame buffer reaches; returns the positions taken afterwards.
int CopyRun(std::uint8_t* frame, int length, const std::uint8_t* from, const std::uint8_t* to) {
    const long run = to - from;
    const long room = std::min<long>(FrameBuffer::kPositions - length, run);
    if (room > 0) {
        std::memcpy(frame + length + 1, from, static_cast<std::size_t>(room));
    }
    return static_cast<int>(std::min<long>(length + run, kLengthLimit));
}

}  // namespace

bool CaptureScanner::Feed(std::span<const std::uint8_t> bytes) {
    const std::uint8_t* next = bytes.data();
    const std::uint8_t* const end = next + bytes.size();
    while (next != end && !m_stopped) {
        const std::uint8_t* sliceEnd =
            end - next > m_budget ? next + m_budget : end;  // m_budget is always above 0 here
        const std::uint8_t* stopped = Scan(next, sliceEnd);
        m_consumed += static_cast<std::uint64_t>(stopped - next);
        next = stopped;
        if (m_budget <= 0) {
            m_budget = m_spacing.checkBytes;
            m_stopped = m_sink.StopRequested();
        }
    }
    return !m_stopped;
}

bool CaptureScanner::Finish() {
    if (m_stopped) {
        return false;
    }
    if (m_phase == Phase::InsideRecord) {
        m_recordSteps.Process(false);
    }
    m_phase = Phase::BetweenRecords;
    return true;
}

// Runs the framing over [next, end) until it is consumed or the records ended in it have used
// up the budget; returns where it stopped. The state lives in locals while bytes are taken and
// goes back to the decoding state before a record's steps read it.
//
// Inside a record, a run of bytes up to the next FEND or FESC is copied in one piece when no
// escape is pending (TFEND and TFESC are ordinary bytes then); with an escape pending, bytes
// are taken one at a time until a TFEND or TFESC consumes it.
const std::uint8_t* CaptureScanner::Scan(const std::uint8_t* next, const std::uint8_t* end) {
    const std::uint8_t* const begin = next;
    Phase phase = m_phase;
    int length = m_state.FrameLength;
    bool escape = m_state.EscapePending;
    std::uint8_t* const frame = m_state.Frame.Positions();
    long records = 0;
    // Where the next FEND and FESC are (end when there is none); looked up again only once
    // passed, so every byte is searched at most once.
    const std::uint8_t* nextFend = nullptr;
    const std::uint8_t* nextFesc = nullptr;

    while (next != end) {
        if (phase == Phase::BetweenRecords) {
            // A record or a damaged stretch starts here: a resumed read starts again here.
            m_boundary = m_consumed + static_cast<std::uint64_t>(next - begin);
            const bool opening = *next++ == kFend;
            length = opening ? 0 : length;
            phase = opening ? Phase::InsideRecord : Phase::DamagedStretch;
            continue;
        }
        if (nextFend < next) {
            nextFend = Find(next, end, kFend);
        }
        if (phase == Phase::DamagedStretch) {
            next = nextFend;
            if (next != end) {
                ++next;
                phase = Phase::BetweenRecords;
            }
            continue;
        }
        std::uint8_t b;
        if (escape) {
            b = *next++;
            if (b == kTfend || b == kTfesc) {
                // Writes into the position the FESC took, even when that came in an earlier
                // record; the byte takes no position of its own.
                Store(frame, length, b == kTfend ? kFend : kFesc);
                escape = false;
                continue;
            }
        } else {
            if (nextFesc < next) {
                nextFesc = Find(next, end, kFesc);
            }
            const std::uint8_t* stop = std::min(nextFend, nextFesc);
            if (stop != next) {
                length = CopyRun(frame, length, next, stop);
                next = stop;
                if (next == end) {
                    break;
                }
            }
            b = *next++;
        }
        Take(length);
        if (b == kFesc) {
            escape = true;  // its position stays unwritten
        } else {
            Store(frame, length, b);
        }
        if (b == kFend) {
            phase = Phase::BetweenRecords;
            m_state.FrameLength = static_cast<std::int16_t>(length);
            m_state.EscapePending = escape;
            m_recordSteps.Process(true);
            ++records;
            if ((next - begin) + records * m_spacing.recordCost >= m_budget) {
                break;
            }
        }
    }

    m_phase = phase;
    m_state.FrameLength = static_cast<std::int16_t>(length);
    m_state.EscapePending = escape;
    m_budget -= (next - begin) + records * m_spacing.recordCost;
    return next;
}

}  // namespace keldar
