// SPDX-License-Identifier: GPL-3.0-or-later
#include "history_timeline.h"

#include <algorithm>

#include "parallel_for.h"

namespace keldar {

HistoryTimeline BuildTimeline(const StationHistory& history, int gapSeconds) {
    HistoryTimeline timeline;
    const std::size_t count = history.BeaconsWithTime();
    timeline.seconds.reserve(count);
    timeline.passOf.reserve(count);
    // Each pass the splitter finishes is appended to timeline.passes.
    PassSplitter splitter(gapSeconds,
                          [&](const PassSummary& pass) { timeline.passes.push_back(pass); });
    BeaconRecord record;
    std::uint32_t pass = 0;
    // The visit's return value, a count of duplicates, is kept in the timeline.
    timeline.duplicates = history.VisitInTimeOrder([&](const HistoryBeacon& beacon, std::size_t) {
        beacon.DecodeValues(record);
        const std::size_t before = timeline.passes.size();
        splitter.Add(beacon.time, record);
        // A pass was handed on: this beacon starts the next one.
        if (timeline.passes.size() != before) {
            pass = static_cast<std::uint32_t>(timeline.passes.size());
        }
        // Whole milliseconds divided by 1000: 20240517083000250 becomes ...00.25 seconds.
        timeline.seconds.push_back(static_cast<double>(UtcMilliseconds(beacon.time)) / 1000);
        timeline.passOf.push_back(pass);
    });
    splitter.Finish();
    timeline.withoutTime = history.WithoutTime();
    timeline.captures = history.Captures().size();
    return timeline;
}

std::vector<double> ParameterSeries(const StationHistory& history, int k) {
    // A one-element span, so a single series takes the same path as several.
    return std::move(ParameterSeries(history, std::span<const int>(&k, 1)).front());
}

std::vector<std::vector<double>> ParameterSeries(const StationHistory& history,
                                                 std::span<const int> ks) {
    // The captures' values are decoded in parallel, each beacon once for all the parameters,
    // then laid out in time order.
    const auto& captures = history.Captures();
    const std::size_t n = ks.size();
    std::vector<std::vector<double>> decoded(captures.size());
    // Each capture writes only its own slot of decoded, so the workers share no output; 0 workers
    // means one per processor.
    ParallelFor(captures.size(), 0, [&](std::size_t c, std::size_t) {
        const auto& beacons = captures[c]->reader.Beacons();
        // n values per beacon, one row per beacon: beacon i's parameter j sits at i * n + j.
        decoded[c].resize(beacons.size() * n);
        FrameBuffer frame;
        BeaconRecord record;
        for (std::size_t i = 0; i < beacons.size(); ++i) {
            beacons[i].DecodeValues(record, frame);
            for (std::size_t j = 0; j < n; ++j) {
                decoded[c][i * n + j] = record.Value(ks[j]);
            }
        }
    });
    std::vector<std::vector<double>> values(n);
    for (auto& series : values) {
        series.reserve(history.BeaconsWithTime());
    }
    history.VisitInTimeOrder([&](const HistoryBeacon& beacon, std::size_t c) {
        // The beacon's index in its capture comes from its address, so the visit must hand on
        // references into that capture's own vector.
        const auto i = static_cast<std::size_t>(&beacon - captures[c]->reader.Beacons().data());
        for (std::size_t j = 0; j < n; ++j) {
            values[j].push_back(decoded[c][i * n + j]);
        }
    });
    return values;
}

RangeStatistics StatisticsInRange(const std::vector<double>& seconds,
                                  const std::vector<double>& values, double from, double to) {
    RangeStatistics statistics;
    // seconds is in ascending order: first is the first time not before `from`, last is just past
    // the last time not after `to`.
    const auto first = std::lower_bound(seconds.begin(), seconds.end(), from);
    const auto last = std::upper_bound(first, seconds.end(), to);
    double sum = 0;
    for (auto it = first; it != last; ++it) {
        const std::size_t i = static_cast<std::size_t>(it - seconds.begin());
        const double v = values[i];
        // Strict comparisons keep the earliest time of a minimum or maximum that repeats.
        if (statistics.count == 0 || v < statistics.min) {
            statistics.min = v;
            statistics.minSeconds = *it;
        }
        if (statistics.count == 0 || v > statistics.max) {
            statistics.max = v;
            statistics.maxSeconds = *it;
        }
        sum += v;
        statistics.last = v;
        statistics.lastSeconds = *it;
        ++statistics.count;
    }
    // An empty range leaves every field at 0.
    if (statistics.count > 0) {
        statistics.mean = sum / static_cast<double>(statistics.count);
    }
    return statistics;
}

}  // namespace keldar
