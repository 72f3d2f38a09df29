// SPDX-License-Identifier: GPL-3.0-or-later
#include "sample_capture.h"

#include <cmath>
#include <random>

#include "timestamp_record.h"

namespace keldar {

namespace {

// Clamps to 0..65535 before rounding, so a physical value out of range saturates instead of
// wrapping: -3 gives 0 and 70000 gives 65535.
std::uint16_t Clamp16(double v) {
    return static_cast<std::uint16_t>(std::lround(std::fmin(std::fmax(v, 0), 65535)));
}

std::int16_t ClampS16(double v) {
    return static_cast<std::int16_t>(std::lround(std::fmin(std::fmax(v, -32768), 32767)));
}

}  // namespace

// The raw values invert the decoder's scalings.
Bytes SampleBeacon(long long number, double t, std::mt19937& random) {
    // A fresh distribution for each call keeps no cached value between beacons, so a beacon
    // depends only on the generator's state.
    std::normal_distribution<double> noise(0, 1);
    // 5700 s is one full turn of the angle, which is 95 minutes.
    const double orbit = 2 * 3.14159265358979 * t / 5700;  // 95-minute orbit
    // The sine is below -0.3 for about 40% of each turn: from π + 0.305 to 2π − 0.305 radians.
    const bool eclipse = std::sin(orbit) < -0.3;
    // In sunlight `sun` stays at least 0.05, so the panels never read fully dark outside the
    // eclipse.
    const double sun = eclipse ? 0 : std::fmax(std::sin(orbit + 0.3), 0.05);

    BeaconBuilder beacon("KELDAR", 0, "KLD1", 1);
    // Commands since boot, counting on (and wrapping round as the 16-bit counter does).
    beacon.U16(34, static_cast<std::uint16_t>(1200 + number + number / 3));
    const double boardTemp = 18 + 6 * sun + 0.2 * noise(random);  // C
    // Temperatures are stored in 1/256 degree steps, so 20 °C gives 5120.
    beacon.S16(104, ClampS16(boardTemp * 256));
    beacon.S16(140, ClampS16((boardTemp + 3.5) * 256));
    beacon.S16(142, ClampS16((boardTemp - 1.25) * 256));
    beacon.S16(146, ClampS16((boardTemp + 6) * 256));
    // For example, 8.0 V × 6415 gives 51320.
    beacon.U16(150, Clamp16((7.9 + 0.3 * sun + 0.01 * noise(random)) * 6415));  // V
    const double panels[3] = {sun * 410, sun * 120, sun * 300};                 // mA
    for (int i = 0; i < 3; ++i) {
        beacon.U16(154 + 4 * i, Clamp16((panels[i] + noise(random)) * 327.68 / 163.8));
        beacon.U16(156 + 4 * i,
                   Clamp16((eclipse ? 0.4 : 15.2 + 0.1 * noise(random)) * 32768 / 32.76));
        // With sun 0, i 0 and no noise, (−20 + 216) / 0.1744 ≈ 1124.
        beacon.U16(178 + 2 * i, Clamp16((-20 + 55 * sun + 2 * i + noise(random) + 216) / 0.1744));
    }
    beacon.U16(186, Clamp16((sun * 520 + 61.6) / 3.5568));
    beacon.U16(190, Clamp16(((eclipse ? 610 : 90) + 61.6) / 3.5568));
    beacon.S16(192, ClampS16((14 + 2 * sun + 0.3 * noise(random) + 250.2) / 0.18766));
    beacon.U32(210,
               static_cast<std::uint32_t>(eclipse ? 40 : 2400 + 1800 * sun + 25 * noise(random)));
    beacon.S16(222, ClampS16(eclipse ? 0 : 10000 * std::cos(orbit) / 3 * 2));
    beacon.S16(224, ClampS16(eclipse ? 0 : 10000 * std::sin(orbit * 2) / 3 * 1.5));
    beacon.Byte(69, 0x10);                      // flight model 1
    const std::uint8_t mode = eclipse ? 2 : 4;  // SAFE in eclipse, SCIENCE in the sun
    // Bit 8 is set only in eclipse, so the byte is 2 | 8 = 10 in eclipse and 4 in the sun.
    beacon.Byte(30, static_cast<std::uint8_t>(mode | (eclipse ? 8 : 0)));
    beacon.Byte(31, eclipse ? 0 : 1);
    beacon.Byte(106, eclipse ? 0x00 : 0x06);
    return beacon.Record();
}

Bytes GenerateSampleCapture(const SampleRecipe& recipe) {
    Bytes capture;
    // About 320 bytes per beacon (271 content bytes plus FENDs and a timestamp record) is only a
    // size hint; the vector grows past it if needed.
    capture.reserve(static_cast<std::size_t>(recipe.beacons) * 320);
    // This writer always returns true, so every beacon of the recipe is built.
    WriteSampleCapture(recipe, [&](std::span<const std::uint8_t> piece) {
        Append(capture, piece);
        return true;
    });
    return capture;
}

bool WriteSampleCapture(const SampleRecipe& recipe,
                        const std::function<bool(std::span<const std::uint8_t>)>& write) {
    // The generator is seeded from the recipe, so the same recipe gives the same bytes.
    std::mt19937 random(recipe.seed);
    Bytes piece;
    for (int n = 0; n < recipe.beacons; ++n) {
        piece.clear();
        const double t = static_cast<double>(n) * recipe.beaconSpacingSeconds;
        const std::int64_t ms = recipe.startMilliseconds + static_cast<std::int64_t>(t * 1000);
        // TimestampStyle::None matches neither branch, so no timestamp record is written.
        if (recipe.timestamps == TimestampStyle::Text) {
            Append(piece, KissRecord(TextTimestampContent(UtcTimestampText(ms))));
        } else if (recipe.timestamps == TimestampStyle::Binary) {
            Append(piece, KissRecord(BinaryTimestampContent(static_cast<std::uint64_t>(ms))));
        }
        Append(piece, SampleBeacon(n, t, random));
        // With otherFrameEvery 5, beacons n = 4, 9, 14, … are followed by a frame whose
        // information field is 40 + n % 60 bytes long, which is 40 to 99.
        if (recipe.otherFrameEvery > 0 &&
            n % recipe.otherFrameEvery == recipe.otherFrameEvery - 1) {
            Append(piece, KissRecord(OtherFrameContent("CQ", "DL0ABC", 40 + n % 60, 0x41)));
        }
        // With damagedEvery 10, beacons n = 5, 15, … get the damaged stretch; with damagedEvery 1,
        // 1 / 2 is 0, so every beacon gets it.
        if (recipe.damagedEvery > 0 && n % recipe.damagedEvery == recipe.damagedEvery / 2) {
            // Noise between records: the skip runs through the next record's opening FEND,
            // so that record's content is skipped as damaged too and never logged.
            const Bytes noise = {0x55, 0xAA, 0x13, 0x37};
            Append(piece, noise);
            Append(piece, KissRecord(OtherFrameContent("LOST", "NOISE", 10, 0)));
        }
        // `piece` is cleared for each beacon, so `write` sees only that beacon's records.
        if (!write(piece)) {
            return false;
        }
    }
    return true;
}

}  // namespace keldar
