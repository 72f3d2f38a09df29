// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>

#include "capture_export.h"
#include "station_history.h"

namespace keldar {

// A span of UTC time in milliseconds since 1970, both ends included.
struct TimeSpan {
    std::int64_t from = 0;
    std::int64_t to = 0;
};

// The history's beacons whose time lies in one of the spans, in time order and without
// duplicates, written as keldar-decode writes them with `selector` (Csv, Raw or Json),
// numbered from 1. Their timestamps and frames come from decoding their captures again; a
// capture that cannot be read, or no longer holds a beacon the history has, is reported and
// those beacons are left out.
ExportOutcome ExportHistory(const StationHistory& history, std::span<const TimeSpan> spans,
                            OutputSelector selector, TextSink& sink, const ProblemReport& report);

}  // namespace keldar
