// SPDX-License-Identifier: GPL-3.0-or-later
#include "api_time.h"

#include <gtest/gtest.h>

#include <optional>

namespace keldar::testing {
namespace {

// Each case pairs a text with the seconds since the Unix epoch it must read as, or nullopt where
// it must be refused; the offsets are hours, minutes and seconds after midnight, e.g. 12:34 gives
// 12*3600 + 34*60 = 45240 and :56 more gives 45296.
TEST(ApiTime, ReadsTheIsoFormsTheApiTakes) {
    constexpr double k2024May17 = 1715904000;  // 2024-05-17 00:00 UTC
    const struct {
        const char* text;
        std::optional<double> seconds;
    } cases[] = {
        {"2024-05-17", k2024May17},
        {"2024-05-17T12:34Z", k2024May17 + 45240},
        {"2024-05-17T12:34:56Z", k2024May17 + 45296},
        {"2024-05-17T12:34:56.7Z", k2024May17 + 45296.7},
        {"2024-05-17T12:34:56.789Z", k2024May17 + 45296.789},
        {"2024-05-17T12:34:56+00:00", k2024May17 + 45296},
        {"2000-02-29T00:00:00Z", 951782400},
        {"1969-12-31T23:59:59Z", -1},
        {"2023-02-29", std::nullopt},  // no such day
        {"2024-13-01", std::nullopt},
        {"2024-05-17T24:00:00Z", std::nullopt},
        {"2024-05-17T12:34:56", std::nullopt},  // no zone: not UTC for sure
        {"2024-05-17T12:34:56+02:00", std::nullopt},
        {"2024-05-17T12:34:56.1234Z", std::nullopt},
        {"2024-05-17T12:34:56.Z", std::nullopt},
        {"2024-5-17", std::nullopt},
        {"yesterday", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto seconds = ParseApiTime(c.text);
        // ASSERT stops at the first case whose success differs, so the dereference of both
        // optionals below only runs when both hold a value.
        ASSERT_EQ(seconds.has_value(), c.seconds.has_value()) << c.text;
        if (seconds) {
            // EXPECT_DOUBLE_EQ tolerates a few units in the last place, so fractions like .789
            // that have no exact binary form still compare equal.
            EXPECT_DOUBLE_EQ(*seconds, *c.seconds) << c.text;
        }
    }
}

// The written form always has milliseconds: 10 date characters, T, 8 time characters, a dot, 3
// digits and Z make 24, and it must read back to the same value, including -0.001 just before the
// epoch.
TEST(ApiTime, WritesMillisecondsAndReadsThemBack) {
    for (const double seconds : {0.0, 951782400.0, 1715949296.789, -0.001, 4102444799.999}) {
        const std::string text = ApiTimeText(seconds);
        EXPECT_EQ(text.size(), 24u) << text;
        EXPECT_DOUBLE_EQ(ParseApiTime(text).value(), seconds) << text;
    }
    EXPECT_EQ(ApiTimeText(1715949296.789), "2024-05-17T12:34:56.789Z");
}

}  // namespace
}  // namespace keldar::testing
