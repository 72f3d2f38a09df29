// SPDX-License-Identifier: GPL-3.0-or-later
#include "series_points.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace keldar::testing {
namespace {

// Three parallel vectors with one entry per beacon: its time in seconds, its pass number and its
// value.
struct Trace {
    std::vector<double> seconds;
    std::vector<std::uint32_t> passOf;
    std::vector<double> values;
};

// `count` beacons 2 s apart, a new pass every 100, values on a slow wave.
Trace Wave(std::size_t count) {
    Trace trace;
    for (std::size_t i = 0; i < count; ++i) {
        // Times rise by 2 s within a pass and jump 600 s more at each new pass: beacon 99 is at
        // 1198 and beacon 100 at 1000 + 200 + 600 = 1800, so times are strictly increasing and
        // unique.
        trace.seconds.push_back(1000 + 2.0 * static_cast<double>(i) +
                                600.0 * static_cast<double>(i / 100));
        trace.passOf.push_back(static_cast<std::uint32_t>(i / 100));
        // sin(i / 500) stays within -1 and 1 and changes slowly, so any value of 50 or -50 planted
        // later is the sharpest extreme of its bucket.
        trace.values.push_back(std::sin(static_cast<double>(i) / 500));
    }
    return trace;
}

TEST(SeriesPoints, EveryBeaconWhenFewEnough) {
    const Trace trace = Wave(300);
    // The range is 1000 + 100, the time of beacon 50, to beacon 120 at 1000 + 240 + 600 = 1840;
    // with 2000 points allowed there is no thinning, and beacon 120 lies in pass 1.
    const auto points = SeriesPoints(trace.seconds, trace.passOf, trace.values, 1000 + 2 * 50,
                                     trace.seconds[120], 2000);
    ASSERT_EQ(points.size(), 71u);  // beacons 50 to 120, both ends included
    EXPECT_EQ(points.front().seconds, trace.seconds[50]);
    EXPECT_EQ(points.back().pass, 1u);
    EXPECT_EQ(points.back().value, trace.values[120]);
}

TEST(SeriesPoints, BucketsKeepTheirExtremesAndSpikes) {
    // Every limit is far below 100000 beacons, from 2 points up to 2000, so each run must thin the
    // series.
    for (const std::size_t maxPoints : {2u, 7u, 100u, 2000u}) {
        Trace trace = Wave(100'000);
        trace.values[54'321] = 50;   // a spike up
        trace.values[77'777] = -50;  // and one down
        const auto points =
            SeriesPoints(trace.seconds, trace.passOf, trace.values, -1e300, 1e300, maxPoints);
        EXPECT_LE(points.size(), maxPoints);
        EXPECT_TRUE(std::is_sorted(points.begin(), points.end(),
                                   [](auto& a, auto& b) { return a.seconds < b.seconds; }));
        auto has = [&](double v) {
            return std::any_of(points.begin(), points.end(), [&](auto& p) { return p.value == v; });
        };
        EXPECT_TRUE(has(50) && has(-50)) << maxPoints << " points";
        // Every point is a beacon, with its own value and pass.
        for (const SeriesPoint& p : points) {
            // Times are unique, so lower_bound on a point's time finds the one beacon it came
            // from, and its value and pass must match.
            const auto i = static_cast<std::size_t>(
                std::lower_bound(trace.seconds.begin(), trace.seconds.end(), p.seconds) -
                trace.seconds.begin());
            ASSERT_LT(i, trace.seconds.size());
            EXPECT_EQ(p.value, trace.values[i]);
            EXPECT_EQ(p.pass, trace.passOf[i]);
        }
    }
}

TEST(SeriesPoints, NothingOutsideTheRange) {
    const Trace trace = Wave(1000);
    // The range 0 to 999 ends before the first beacon at 1000, and empty input gives no points
    // either.
    EXPECT_TRUE(SeriesPoints(trace.seconds, trace.passOf, trace.values, 0, 999, 10).empty());
    EXPECT_TRUE(SeriesPoints({}, {}, {}, -1e300, 1e300, 10).empty());
    // Many beacons of one time fall in one bucket: its minimum and maximum.
    const std::vector<double> same(50, 7.0);
    std::vector<double> values(50, 1.0);
    values[10] = 0;
    values[20] = 3;
    // All 50 beacons share time 7, so they fill one bucket, which must give just two points: its
    // lowest value 0 first, then its highest 3.
    const auto points = SeriesPoints(same, std::vector<std::uint32_t>(50, 0), values, 0, 10, 4);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].value, 0);
    EXPECT_EQ(points[1].value, 3);
}

}  // namespace
}  // namespace keldar::testing
