// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace keldar {

// One point of a trace sent to the page: a beacon's time, its value and its pass.
struct SeriesPoint {
    double seconds = 0;  // UTC seconds since 1970
    double value = 0;
    std::uint32_t pass = 0;  // index of the pass; the page draws no line between passes
};

// The points of one trace over the beacons from `from` to `to` seconds (both included): every
// beacon when there are at most `maxPoints`, else the time range cut into maxPoints / 2 equal
// buckets and of each bucket the beacon with the smallest and the one with the largest value,
// in their time order, so a spike survives at any zoom. `seconds` is in time order and
// `passOf` and `values` are beside it.
std::vector<SeriesPoint> SeriesPoints(const std::vector<double>& seconds,
                                      const std::vector<std::uint32_t>& passOf,
                                      const std::vector<double>& values, double from, double to,
                                      std::size_t maxPoints);

}  // namespace keldar
