// SPDX-License-Identifier: GPL-3.0-or-later
#include "series_points.h"

#include <algorithm>

namespace keldar {

std::vector<SeriesPoint> SeriesPoints(const std::vector<double>& seconds,
                                      const std::vector<std::uint32_t>& passOf,
                                      const std::vector<double>& values, double from, double to,
                                      std::size_t maxPoints) {
    // last is searched from first onward, so it is never below it; a range with no beacons, or
    // with from after to, gives an empty result.
    const auto first = static_cast<std::size_t>(
        std::lower_bound(seconds.begin(), seconds.end(), from) - seconds.begin());
    const auto last = static_cast<std::size_t>(
        std::upper_bound(seconds.begin() + static_cast<std::ptrdiff_t>(first), seconds.end(), to) -
        seconds.begin());
    std::vector<SeriesPoint> points;
    auto point = [&](std::size_t i) { return SeriesPoint{seconds[i], values[i], passOf[i]}; };
    // A maxPoints of 0 with beacons in range takes the bucket path, where buckets is at least 1.
    if (last - first <= maxPoints) {
        points.reserve(last - first);
        for (std::size_t i = first; i < last; ++i) {
            points.push_back(point(i));
        }
        return points;
    }
    // Each bucket contributes at most two points, so the result stays within maxPoints, or within
    // 2 when maxPoints is 1.
    const std::size_t buckets = std::max<std::size_t>(1, maxPoints / 2);
    const double start = seconds[first];
    const double width = (seconds[last - 1] - start) / static_cast<double>(buckets);
    points.reserve(2 * buckets);
    // The bucket of beacon i; a span of zero width puts everything in one.
    auto bucketOf = [&](std::size_t i) {
        const auto bucket =
            width > 0 ? static_cast<std::size_t>((seconds[i] - start) / width) : std::size_t{0};
        // The last beacon computes exactly buckets and is clamped into the final bucket: for times
        // 0..100 in 4 buckets of 25, time 100 gives 4 and is kept as 3.
        return std::min(bucket, buckets - 1);
    };
    std::size_t i = first;
    while (i < last) {
        const std::size_t bucket = bucketOf(i);
        std::size_t low = i, high = i;
        // Because seconds is sorted, a bucket's beacons are consecutive, so one pass finds each
        // bucket's lowest and highest value.
        for (++i; i < last && bucketOf(i) == bucket; ++i) {
            if (values[i] < values[low]) {
                low = i;
            }
            if (values[i] > values[high]) {
                high = i;
            }
        }
        // The two points are pushed in index order so the output stays in time order; a bucket
        // whose lowest and highest are the same beacon gives one point.
        points.push_back(point(std::min(low, high)));
        if (low != high) {
            points.push_back(point(std::max(low, high)));
        }
    }
    return points;
}

}  // namespace keldar
