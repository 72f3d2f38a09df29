// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <random>

#include "beacon_decoder.h"
#include "beacon_time.h"
#include "history_beacon.h"

namespace keldar::testing {
namespace {

// BeaconTimeOf accepts any digits, with or without a leading tab, and lets fields carry over. 29
// February 2023 is 1 March, month 13 is the next January, second 60 is the next minute, and day 0
// of month 0 of year 0 lands on 30 November of year -1.
TEST(BeaconTime, MillisecondsCountFrom1970AndRollOverLikeACalendar) {
    const struct {
        const char* text;
        std::int64_t milliseconds;
    } cases[] = {
        {"1970-01-01 00:00:00.000 UTC", 0},
        {"2024-05-17 12:34:56.789 UTC", 1715949296789},
        {"1969-12-31 23:59:59.999 UTC", -1},
        {"2000-02-29 00:00:00.000 UTC", 951782400000},
        {"2023-02-29 00:00:00.000 UTC", 1677628800000},  // is 1 March
        {"2023-13-01 00:00:00.000 UTC", 1704067200000},  // is 1 January 2024
        {"2023-12-31 23:59:60.000 UTC", 1704067200000},
        {"0000-00-00 00:00:00.000 UTC",
         -62169984000000},  // day 0 of month 0: 30 November of year -1
    };
    for (const auto& c : cases) {
        auto time = BeaconTimeOf(std::string("\t") + c.text);
        ASSERT_TRUE(time) << c.text;
        EXPECT_EQ(UtcMilliseconds(*time), c.milliseconds) << c.text;
    }
}

// IsoText prints the fields as written, even month 99, turning the space into "T" and " UTC" into
// "Z".
TEST(BeaconTime, TextComesBackDigitForDigit) {
    for (const char* text : {"2024-05-17 12:34:56.789 UTC", "0000-00-00 00:00:00.000 UTC",
                             "9999-99-99 99:99:99.999 UTC"}) {
        auto time = BeaconTimeOf(text);
        ASSERT_TRUE(time);
        std::string iso(text, 23);
        iso[10] = 'T';
        EXPECT_EQ(IsoText(*time), iso + "Z");
    }
    EXPECT_LT(*BeaconTimeOf("2024-05-17 12:34:56.789 UTC"),
              *BeaconTimeOf("2024-05-17 12:34:56.790 UTC"));
}

// The values kept from the few bytes they come from are the values of the whole frame.
TEST(HistoryBeacon, ValuesDecodeAsFromTheWholeFrame) {
    // A fixed seed gives the same 200 frames on every run.
    std::mt19937 random(17);
    for (int round = 0; round < 200; ++round) {
        FrameBuffer frame;
        for (int p = 1; p <= FrameBuffer::kPositions; ++p) {
            frame.Store(p, static_cast<std::uint8_t>(random()));
        }
        BeaconRecord whole, kept;
        DecodeBeaconValues(frame, whole);
        // The values HistoryBeacon keeps must decode to the same value as the full frame for every
        // parameter.
        HistoryBeacon::Of(0, frame).DecodeValues(kept);
        for (int k = 1; k <= kParameterCount; ++k) {
            ASSERT_EQ(whole.Value(k), kept.Value(k)) << "parameter " << k << " round " << round;
        }
        // Every frame byte is in the fingerprint.
        FrameBuffer changed = frame;
        // Positions 2 to 271 take turns having bit 0 flipped, and each flip must change FrameHash.
        const int p = 2 + round % 270;
        changed.Store(p, static_cast<std::uint8_t>(frame(p) ^ 1));
        EXPECT_NE(FrameHash(frame), FrameHash(changed)) << "position " << p;
    }
}

}  // namespace
}  // namespace keldar::testing
