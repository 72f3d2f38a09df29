// SPDX-License-Identifier: GPL-3.0-or-later
#include "beacon_json.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace keldar::testing {
namespace {

// Each case appends to a string that already holds "[", so the check also shows that
// AppendJsonNumber appends rather than replaces. Whole values up to 999999999999999 print as
// integers, 1e15 switches to the shortest text "1e+15", -0.0 prints as 0, and NaN and infinity
// become null because JSON has no number text for them.
TEST(BeaconJson, NumbersAreIntegersWhereWholeElseTheShortestText) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {1200, "1200"},
        {-3, "-3"},
        {0, "0"},
        {-0.0, "0"},
        {4294967295.0, "4294967295"},
        {999999999999999, "999999999999999"},
        {-999999999999999, "-999999999999999"},
        {1e15, "1e+15"},
        {15.1, "15.1"},
        {-2.0100000000000002, "-2.0100000000000002"},
        {0.5, "0.5"},
        {-41.599999999999994, "-41.599999999999994"},
        {std::numeric_limits<double>::quiet_NaN(), "null"},
        {std::numeric_limits<double>::infinity(), "null"},
    };
    for (const auto& c : cases) {
        std::string out = "[";
        AppendJsonNumber(out, c.value);
        EXPECT_EQ(out, std::string("[") + c.text) << c.text;
    }
}

TEST(BeaconJson, ShortestTextsReadBackToTheSameDouble) {
    // r runs 0, 3, …, 65535, so v goes from -216 to 11213.304 in steps of 0.5232. This is the
    // scale that turns 1000 into -41.599999999999994 in the decode tests, and each printed text
    // must read back to exactly the same double.
    for (int r = 0; r < 65536; r += 3) {
        const double v = r * 0.1744 - 216;
        std::string out;
        AppendJsonNumber(out, v);
        double back = 0;
        std::from_chars(out.data(), out.data() + out.size(), back);
        ASSERT_EQ(back, v) << out;
    }
}

}  // namespace
}  // namespace keldar::testing
