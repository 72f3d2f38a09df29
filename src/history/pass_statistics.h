// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <functional>

#include "beacon_table.h"
#include "beacon_time.h"
#include "station_history.h"

namespace keldar {

inline constexpr int kDefaultPassGapSeconds = 600;
inline constexpr int kLongestPassGapSeconds = 86400;

struct ValueSummary {
    double min = 0;
    double max = 0;
    double sum = 0;  // added up in time order
};

// One pass: consecutive beacons with a time, none more than the pass gap after the one
// before it.
struct PassSummary {
    long long number = 0;  // 1, 2, ... in time order
    BeaconTime start = 0;
    BeaconTime end = 0;
    long long beacons = 0;
    std::array<ValueSummary, kParameterCount + 1> values{};  // [k] for parameter k, 1..27

    double Mean(int k) const {
        return values[static_cast<std::size_t>(k)].sum / static_cast<double>(beacons);
    }
};

// Builds passes from beacons handed over in time order and hands each pass on once it is
// complete, so a history of any length keeps one pass in memory.
class PassSplitter {
public:
    PassSplitter(int gapSeconds, std::function<void(const PassSummary&)> done);

    void Add(BeaconTime time, const BeaconRecord& values);
    // Hands on the last pass, if any.
    void Finish();

private:
    std::int64_t m_gapMilliseconds;
    std::function<void(const PassSummary&)> m_done;
    PassSummary m_pass;
    std::int64_t m_lastMilliseconds = 0;
};

// The passes of the history, in time order, duplicates left out; returns the duplicates.
long long ForEachPass(const StationHistory& history, int gapSeconds,
                      const std::function<void(const PassSummary&)>& done);

}  // namespace keldar
