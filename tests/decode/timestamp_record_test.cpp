// SPDX-License-Identifier: GPL-3.0-or-later
// The one reading of a timestamp record's data that captures, live reception and sharing use.
#include "timestamp_record.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "capture_builder.h"

namespace keldar::testing {
namespace {

// TimestampRecordMilliseconds takes either eight data bytes or exactly the 27-character UTC text.
// Fields out of range, such as 2023-02-29, hour 24, second 60, year 0 or a signed number, give no
// value, while times before 1970 come out negative.
TEST(TimestampRecord, MillisecondsOfTheBinaryAndTheTextForm) {
    struct Case {
        const char* what;
        Bytes data;
        std::optional<std::int64_t> milliseconds;
    };
    auto text = [](std::string_view t) { return Bytes(t.begin(), t.end()); };
    Bytes binary = BinaryTimestampContent(1715949296789);
    // Drops the command byte, leaving the eight milliseconds bytes.
    binary.erase(binary.begin());  // the data after the command byte
    const Case cases[] = {
        {"binary", binary, 1715949296789},
        {"text", text("2024-05-17 12:34:56.789 UTC"), 1715949296789},
        {"leap day", text("2024-02-29 23:59:59.999 UTC"), 1709251199999},
        {"before 1970", text("1969-12-31 23:59:59.999 UTC"), -1},
        {"last of year 9999", text("9999-12-31 23:59:59.999 UTC"), 253402300799999},
        {"no leap day", text("2023-02-29 00:00:00.000 UTC"), std::nullopt},
        {"month 13", text("2024-13-01 00:00:00.000 UTC"), std::nullopt},
        {"hour 24", text("2024-05-17 24:00:00.000 UTC"), std::nullopt},
        {"second 60", text("2024-05-17 12:34:60.000 UTC"), std::nullopt},
        {"year 0", text("0000-01-01 00:00:00.000 UTC"), std::nullopt},
        {"sign in a number", text("2024-05-17 +2:34:56.789 UTC"), std::nullopt},
        {"other zone", text("2024-05-17 12:34:56.789 CET"), std::nullopt},
        {"one character more", text("2024-05-17 12:34:56.789 UTC "), std::nullopt},
        {"empty", Bytes{}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TimestampRecordMilliseconds(c.data), c.milliseconds) << c.what;
        // Each accepted, non-negative text must print back to the same characters. Binary data is
        // exempted by its size of 8.
        if (c.milliseconds && *c.milliseconds >= 0) {
            const std::string back = UtcTimestampText(*c.milliseconds);
            EXPECT_TRUE(c.data.size() == 8 || Bytes(back.begin(), back.end()) == c.data) << c.what;
        }
    }
}

}  // namespace
}  // namespace keldar::testing
