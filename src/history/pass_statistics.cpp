// SPDX-License-Identifier: GPL-3.0-or-later
#include "pass_statistics.h"

namespace keldar {

// The gap is widened to 64 bits before it is multiplied, so a large gapSeconds cannot overflow int
// on its way to milliseconds.
PassSplitter::PassSplitter(int gapSeconds, std::function<void(const PassSummary&)> done)
    : m_gapMilliseconds(std::int64_t{gapSeconds} * 1000), m_done(std::move(done)) {}

void PassSplitter::Add(BeaconTime time, const BeaconRecord& record) {
    const std::int64_t ms = UtcMilliseconds(time);
    // Two beacons exactly the gap apart are in the same pass.
    if (m_pass.beacons > 0 && ms - m_lastMilliseconds > m_gapMilliseconds) {
        m_done(m_pass);
        // A beacon count of zero tells the next Add to open a new pass. `number` is kept, so
        // passes are numbered 1, 2, … in order. For example, with a 600 s gap, beacons at 0 s, 600
        // s and 1201 s give passes 1 (two beacons) and 2 (one beacon).
        m_pass.beacons = 0;
    }
    m_lastMilliseconds = ms;
    if (m_pass.beacons == 0) {
        ++m_pass.number;
        m_pass.start = time;
        // The first beacon of a pass seeds min, max and sum with its own value. Index 0 of
        // `values` is never written.
        for (int k = 1; k <= kParameterCount; ++k) {
            const double v = record.Value(k);
            m_pass.values[static_cast<std::size_t>(k)] = {v, v, v};
        }
    } else {
        for (int k = 1; k <= kParameterCount; ++k) {
            const double v = record.Value(k);
            ValueSummary& summary = m_pass.values[static_cast<std::size_t>(k)];
            if (v < summary.min) {
                summary.min = v;
            }
            if (v > summary.max) {
                summary.max = v;
            }
            summary.sum += v;
        }
    }
    m_pass.end = time;
    ++m_pass.beacons;
}

void PassSplitter::Finish() {
    if (m_pass.beacons > 0) {
        m_done(m_pass);
        m_pass.beacons = 0;
    }
}

long long ForEachPass(const StationHistory& history, int gapSeconds,
                      const std::function<void(const PassSummary&)>& done) {
    PassSplitter splitter(gapSeconds, done);
    BeaconRecord record;
    const long long duplicates =
        history.VisitInTimeOrder([&](const HistoryBeacon& beacon, std::size_t) {
            beacon.DecodeValues(record);
            splitter.Add(beacon.time, record);
        });
    // The last pass is handed on only here. Duplicates are dropped by the visit and never reach
    // the splitter.
    splitter.Finish();
    return duplicates;
}

}  // namespace keldar
