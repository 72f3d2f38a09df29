// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "pass_statistics.h"
#include "station_history.h"

namespace keldar {

// The history laid out for a time axis: every beacon with a time, in time order and without
// duplicates, with the pass it belongs to, and the passes with their statistics.
struct HistoryTimeline {
    std::vector<double> seconds;        // UTC seconds since 1970, millisecond exact
    std::vector<std::uint32_t> passOf;  // index into `passes`
    std::vector<PassSummary> passes;
    long long withoutTime = 0;
    long long duplicates = 0;
    std::size_t captures = 0;
};

HistoryTimeline BuildTimeline(const StationHistory& history, int gapSeconds);

// Parameter k's value of every beacon of the timeline, in its order.
std::vector<double> ParameterSeries(const StationHistory& history, int k);
// The values of the parameters `ks`, each series in the timeline's order; a beacon is decoded
// once for all of them.
std::vector<std::vector<double>> ParameterSeries(const StationHistory& history,
                                                 std::span<const int> ks);

// Statistics of one parameter over the beacons from `from` to `to` seconds (both included).
struct RangeStatistics {
    long long count = 0;
    double min = 0;
    double minSeconds = 0;  // the first time the minimum is taken
    double max = 0;
    double maxSeconds = 0;
    double mean = 0;  // the sum in time order divided by the count
    double last = 0;
    double lastSeconds = 0;
};

RangeStatistics StatisticsInRange(const std::vector<double>& seconds,
                                  const std::vector<double>& values, double from, double to);

}  // namespace keldar
