// SPDX-License-Identifier: GPL-3.0-or-later
// What the chart gets for a beacon: its value as its plain text reads back, and the time
// details its label can add.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "beacon_browser.h"
#include "decimal_text.h"

namespace keldar {
namespace {

// The value handed to the chart is the one its 15-digit plain text reads back as, whichever
// way it is worked out.
TEST(ChartValue, IsItsPlainTextReadBack) {
    const auto readBack = [](double v) {
        const std::string text = PlainDecimalText(v, '.');
        double value = v;
        std::from_chars(text.data(), text.data() + text.size(), value);
        return value;
    };
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1200.0,
                                  19.6640625,
                                  12 * 0.18766 - 250.2,  // 17 digits when exact
                                  65535 * 3.5568 - 61.6,
                                  0.1 + 0.2,
                                  1e15 + 0.3,
                                  123456789012345678.0,
                                  2.5e-300,
                                  std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<double>::max(),
                                  -std::numeric_limits<double>::min()};
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        const double v = std::bit_cast<double>(random());
        if (std::isfinite(v)) {
            values.push_back(v);
        }
        values.push_back(static_cast<double>(random() % 65536) * 0.18766 - 250.2);
    }
    for (double v : values) {
        const double expected = readBack(v);
        const double actual = ChartValue(v);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(actual), std::bit_cast<std::uint64_t>(expected))
            << v;
    }
    EXPECT_TRUE(std::isnan(ChartValue(std::nan(""))));
    EXPECT_EQ(ChartValue(INFINITY), INFINITY);
}

TEST(ChartRowTime, SecondsAndDayOnlyFromADateAndTime) {
    struct Case {
        std::string timestamp;
        std::string withSeconds;
        std::string day;
    };
    const Case cases[] = {
        {"\t2024-05-17 12:34:56.789 UTC", "12:34:56", "2024-05-17"},
        {"\t2024-05-17 23:59:59", "23:59:59", "2024-05-17"},  // just long enough
        {"\t2024-05-17 12:34:5", "", ""},                     // one character short
        {"", "", ""},
        {"\tgood morning, ground station", "", ""},
        {"\t2024-05-17T12:34:56.789Z", "", ""},
        {"\t2024/05/17 12:34:56.789 UTC", "", ""},
        {"\t2024-05-17 12h34:56.789 UTC", "", ""},
    };
    for (const Case& c : cases) {
        const ChartRowTime time = ChartRowTimeOf(c.timestamp);
        EXPECT_EQ(time.withSeconds, c.withSeconds) << c.timestamp;
        EXPECT_EQ(time.day, c.day) << c.timestamp;
    }
}

}  // namespace
}  // namespace keldar
