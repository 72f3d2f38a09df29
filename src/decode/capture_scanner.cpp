#include "capture_scanner.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace keldar {

CaptureScanner::CaptureScanner(DecodingState& state, WindowOperations& window,
                               PumpSchedule schedule)
    : m_state(state),
      m_window(window),
      m_recordSteps(state, window),
      m_schedule(schedule),
      m_budget(schedule.checkBytes) {}

namespace {

constexpr int kLengthLimit = std::numeric_limits<std::int16_t>::max();

// The first occurrence of b in [from, end), or end.
const std::uint8_t* Find(const std::uint8_t* from, const std::uint8_t* end, std::uint8_t b) {
    const void* found = std::memchr(from, b, static_cast<std::size_t>(end - from));
    return found ? static_cast<const std::uint8_t*>(found) : end;
}

}  // namespace

bool CaptureScanner::Feed(std::span<const std::uint8_t> bytes) {
    const std::uint8_t* next = bytes.data();
    const std::uint8_t* const end = next + bytes.size();
    while (next != end && !m_stopped) {
        const std::uint8_t* sliceEnd =
            end - next > m_budget ? next + m_budget : end;  // m_budget is always above 0 here
        next = Scan(next, sliceEnd);
        if (m_budget <= 0) {
            CheckClock();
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

void CaptureScanner::CheckClock() {
    m_budget = m_schedule.checkBytes;
    auto now = std::chrono::steady_clock::now();
    if (m_pumped && now - m_lastPump < m_schedule.interval) {
        return;
    }
    m_pumped = true;
    m_stopped = !m_window.PumpEvents();
    // Time spent in the window's handlers is not the pass's work.
    m_lastPump = std::chrono::steady_clock::now();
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
    const std::uint8_t* boundary = nullptr;  // after the last record or stretch ended here

    auto take = [&length] {
        if (length < kLengthLimit) {
            ++length;
        }
    };
    auto store = [frame](int position, std::uint8_t b) {
        if (FrameBuffer::InRange(position)) {
            frame[position] = b;
        }
    };

    while (next != end) {
        if (phase == Phase::BetweenRecords) {
            if (*next++ == kFend) {
                length = 0;
                phase = Phase::InsideRecord;
            } else {
                phase = Phase::DamagedStretch;
            }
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
                boundary = next;
            }
            continue;
        }
        std::uint8_t b;
        if (escape) {
            b = *next++;
            if (b == kTfend || b == kTfesc) {
                // Writes into the position the FESC took, even when that came in an earlier
                // record; the byte takes no position of its own.
                store(length, b == kTfend ? kFend : kFesc);
                escape = false;
                continue;
            }
        } else {
            if (nextFesc < next) {
                nextFesc = Find(next, end, kFesc);
            }
            const std::uint8_t* stop = std::min(nextFend, nextFesc);
            if (stop != next) {
                long run = stop - next;
                long room = std::min<long>(FrameBuffer::kPositions - length, run);
                if (room > 0) {
                    std::memcpy(frame + length + 1, next, static_cast<std::size_t>(room));
                }
                length = static_cast<int>(std::min<long>(length + run, kLengthLimit));
                next = stop;
                if (next == end) {
                    break;
                }
            }
            b = *next++;
        }
        take();
        if (b == kFesc) {
            escape = true;  // its position stays unwritten
        } else {
            store(length, b);
        }
        if (b == kFend) {
            phase = Phase::BetweenRecords;
            boundary = next;
            m_state.FrameLength = static_cast<std::int16_t>(length);
            m_state.EscapePending = escape;
            m_recordSteps.Process(true);
            ++records;
            if ((next - begin) + records * m_schedule.recordCost >= m_budget) {
                break;
            }
        }
    }

    m_phase = phase;
    if (boundary != nullptr) {
        m_boundary = m_consumed + static_cast<std::uint64_t>(boundary - begin);
    }
    m_consumed += static_cast<std::uint64_t>(next - begin);
    m_state.FrameLength = static_cast<std::int16_t>(length);
    m_state.EscapePending = escape;
    m_budget -= (next - begin) + records * m_schedule.recordCost;
    return next;
}

}  // namespace keldar
