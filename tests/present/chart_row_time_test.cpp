// SPDX-License-Identifier: GPL-3.0-or-later
// The time details a chart label can add, read from a beacon's timestamp text.
#include <gtest/gtest.h>

#include <string>

#include "beacon_browser.h"

namespace keldar {
namespace {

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
