// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace keldar {

// A station's history as its recorder leaves it: one capture a day, named for the day's start,
// with several passes a day and a beacon every few seconds within a pass. The beacons are
// those of one simulated mission (SampleBeacon), so values follow the orbit across days and the
// counters rise from the first day to the last.
struct StationHistoryRecipe {
    int days = 7;
    int passesPerDay = 6;
    int beaconsPerPass = 450;
    int beaconSpacingSeconds = 2;
    std::int64_t firstDayMilliseconds = 1715904000000;  // 2024-05-17 00:00:00 UTC
    std::uint32_t seed = 1;
};

// Why the passes of a day cannot be laid out (they would overlap), or empty.
std::string StationHistoryRecipeProblem(const StationHistoryRecipe& recipe);

// "keldar-YYYYMMDD-HHMMSSZ.kss", the name the recorder gives a capture started at `ms`.
std::string RecordedCaptureName(std::int64_t milliseconds);

// The milliseconds since the day's start at which pass `pass` of day `day` begins.
std::int64_t PassStartInDay(const StationHistoryRecipe& recipe, int day, int pass);

// Writes the daily captures into `folder` (created when missing). Every capture is created
// new: a file already there with its name is an error and stays as it is. Returns false with
// the reason in `error`.
bool WriteStationHistory(const StationHistoryRecipe& recipe, const std::string& folder,
                         std::string& error);

}  // namespace keldar
