// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <span>

#include "capture_builder.h"

namespace keldar {

enum class TimestampStyle {
    Text,    // "2024-05-17 12:34:56.789 UTC" text records
    Binary,  // gr-satellites' binary millisecond records
    None,    // a plain KISS stream
};

// What a generated capture holds. Beacons come every `beaconSpacingSeconds` of a simulated
// pass, each after its timestamp record; every `otherFrameEvery`-th beacon is followed by
// another station's frame, and a damaged stretch is put in once every `damagedEvery`
// beacons (0: never).
struct SampleRecipe {
    int beacons = 60;
    TimestampStyle timestamps = TimestampStyle::Text;
    std::int64_t startMilliseconds = 1715949296789;  // 2024-05-17 12:34:56.789 UTC
    int beaconSpacingSeconds = 10;
    int otherFrameEvery = 0;
    int damagedEvery = 0;
    std::uint32_t seed = 1;
};

// Beacon `number` of a simulated mission, `t` seconds after its start: temperatures and solar
// panels follow a 95-minute orbit with its eclipse, the battery dips in eclipse, the counters
// rise. The same random numbers give the same beacon.
Bytes SampleBeacon(long long number, double t, std::mt19937& random);

// A capture with plausible housekeeping values that drift over the pass (temperatures,
// battery, solar panels going in and out of eclipse, photometer counts).
Bytes GenerateSampleCapture(const SampleRecipe& recipe);

// The same capture handed to `write` as it is built, a beacon with the records around it at a
// time, so a capture of any size takes no memory. Stops as soon as `write` returns false, and
// then returns false.
bool WriteSampleCapture(const SampleRecipe& recipe,
                        const std::function<bool(std::span<const std::uint8_t>)>& write);

}  // namespace keldar
