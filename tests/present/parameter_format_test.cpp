// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <vector>

#include "decimal_text.h"
#include "parameter_catalogue.h"
#include "parameter_format.h"

namespace keldar {
namespace {

// The catalogue has 27 entries indexed 1..27 with distinct captions. Only entries at vector
// positions 1..20 (parameters 2..21) have a unit.
TEST(ParameterCatalogue, IndexesCaptionsAndUnits) {
    auto catalogue = ParameterCatalogue();
    ASSERT_EQ(catalogue.size(), 27u);
    std::set<std::string_view> captions;
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        EXPECT_EQ(catalogue[i].index, static_cast<int>(i) + 1);
        captions.insert(catalogue[i].caption);
        // Exactly parameters 2 to 21 carry a unit label.
        EXPECT_EQ(catalogue[i].unit.empty(), i == 0 || i >= 21) << catalogue[i].caption;
    }
    EXPECT_EQ(captions.size(), 27u);
    EXPECT_EQ(Parameter(1).caption, "Cmds since boot");
    EXPECT_EQ(Parameter(27).caption, "Enable SPS");
    EXPECT_EQ(Parameter(19).unit, "DN");
    EXPECT_EQ(Parameter(20).unit, "deg");
    EXPECT_EQ(Parameter(7).unit, "mA");
}

struct FormatCase {
    int k;
    double v;
    const char* expected;
};

TEST(FormatParameterValue, DisplayRules) {
    const FormatCase cases[] = {
        {1, 4711, "4711"},
        {1, 0, "0"},
        {19, 4294967295.0, "4294967295"},
        {22, 1, "1"},
        {2, 0, "0.00"},
        {2, 1.5, "1.50"},
        {2, 0.125, "0.13"},
        {2, 0.004, "0.00"},
        {2, -12.5, "-12.50"},
        {2, 2.5, "2.50"},
        {2, -3.456, "-3.46"},
        {2, 2.675, "2.68"},
        {2, 1.005, "1.01"},
        {2, -0.004, "0.00"},
        {2, -0.005, "-0.01"},
        {2, 0.995, "1.00"},
        {2, 99.995, "100.00"},
        {13, -41.599999999999994, "-41.60"},
        {6, 1e20, "100000000000000000000.00"},
        {2, 0.0049999, "0.00"},
        {23, 0, "UNKNOWN"},
        {23, 1, "PHOENIX"},
        {23, 2, "SAFE"},
        {23, 3, "3"},
        {23, 4, "SCIENCE"},
        {23, 5, "5"},
        {23, 7, "7"},
        {24, 0, "COARSE"},
        {24, 1, "FINE"},
        {24, 2, "2"},
        {25, 1, "True"},
        {25, 0, "False"},
        {26, 1, "True"},
        {27, 0, "False"},
        {27, -1, "True"},
    };
    for (const FormatCase& c : cases) {
        EXPECT_EQ(FormatParameterValue(c.k, c.v), c.expected) << "k=" << c.k << " v=" << c.v;
    }
}

TEST(FormatParameterValue, UsesTheGivenSeparator) {
    // 4.125 rounds half away from zero to "4,13". For parameter 23, 2.5 matches no code, so it is
    // printed as a number with the separator.
    EXPECT_EQ(FormatParameterValue(6, 4.125, ','), "4,13");
    EXPECT_EQ(FormatParameterValue(23, 2.5, ','), "2,5");
}

// Unlike the two-decimal text, whole numbers round half to even: 2.5 gives "2", and -0.5 gives "0"
// with no minus sign.
TEST(DecimalText, WholeNumbersRoundHalfToEven) {
    const std::pair<double, const char*> cases[] = {
        {0.5, "0"}, {1.5, "2"}, {2.5, "2"}, {-0.5, "0"}, {-1.5, "-2"}, {-2.4, "-2"}, {7.5, "8"}};
    for (auto [v, expected] : cases) {
        EXPECT_EQ(WholeNumberText(v), expected) << v;
    }
}

// Plain text drops the binary noise (-41.599999999999994 reads "-41.6") and -0.0 prints "0". Full
// precision keeps 17 significant digits.
TEST(DecimalText, PlainAndFullPrecision) {
    EXPECT_EQ(PlainDecimalText(3), "3");
    EXPECT_EQ(PlainDecimalText(-41.599999999999994), "-41.6");
    EXPECT_EQ(PlainDecimalText(0.1 + 0.2), "0.3");
    EXPECT_EQ(PlainDecimalText(4.25, ','), "4,25");
    EXPECT_EQ(PlainDecimalText(-0.0), "0");
    EXPECT_EQ(FullPrecisionText(-41.599999999999994), "-41.599999999999994");
    EXPECT_EQ(FullPrecisionText(0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(TwoDecimalsText(std::nan("")), "NaN");
}

}  // namespace
}  // namespace keldar

namespace keldar {
namespace {

// An independent reading of the rule: print 15 significant digits, then round the decimal
// digits half away from zero at the hundredths.
std::string ReferenceTwoDecimals(double v) {
    char text[64];
    // "%.14e" gives 15 significant digits of the magnitude, one before the point and 14 after,
    // plus the exponent. The sign is handled at the end.
    std::snprintf(text, sizeof text, "%.14e", std::fabs(v));
    std::string digits;
    const char* p = text;
    for (; *p != 'e'; ++p) {
        if (*p != '.')
            digits.push_back(*p);
    }
    // For 2.675 the digits are "267500000000000" with exponent 0, so integerDigits is 1. Rounding
    // that follows turns the kept "267" into "268", giving "2.68".
    int exponent = std::atoi(p + 1);
    // Place the decimal point: pad so that the digits cover 10^exponent .. 10^-3 at least.
    int integerDigits = exponent + 1;
    // For magnitudes below 1, zeros are prepended so that digits[0] is the units digit. For 0.004
    // the exponent is -3, giving 3 zeros, "000400...", with integerDigits then set to 1.
    if (integerDigits < 1) {
        digits.insert(0, static_cast<std::size_t>(1 - integerDigits), '0');
        integerDigits = 1;
    }
    // Pads so the digit after the hundredths exists. For 1e20, 21 integer digits plus 3 need 24
    // digits, so 9 zeros are added to the 15.
    digits.append(
        static_cast<std::size_t>(std::max(0, integerDigits + 3 - static_cast<int>(digits.size()))),
        '0');
    std::string kept = digits.substr(0, static_cast<std::size_t>(integerDigits) + 2);
    // The kept digits are rounded up when the next digit is 5 or more, on the magnitude, i.e. half
    // away from zero.
    if (digits[static_cast<std::size_t>(integerDigits) + 2] >= '5') {
        int i = static_cast<int>(kept.size()) - 1;
        // Carries through trailing nines. For 99.995 the kept "9999" becomes "0000" and then
        // "10000", which prints as "100.00".
        while (i >= 0 && kept[static_cast<std::size_t>(i)] == '9')
            kept[static_cast<std::size_t>(i--)] = '0';
        if (i < 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[static_cast<std::size_t>(i)];
    }
    // Drops leading zeros but keeps at least three characters, one integer digit and two decimals.
    // For all zeros, find_first_not_of is npos, so size-3 wins.
    kept.erase(0, std::min(kept.find_first_not_of('0'), kept.size() - 3));
    // The minus sign is added only when some digit is non-zero, so -0.004 gives "0.00".
    bool zero = kept.find_first_not_of('0') == std::string::npos;
    kept.insert(kept.end() - 2, '.');
    if (v < 0 && !zero) {
        kept.insert(kept.begin(), '-');
    }
    return kept;
}

// Every value the decoder can produce for a two-decimal parameter: all 16-bit raw values
// through each scaling.
TEST(DecimalText, TwoDecimalsMatchesTheDecimalRuleForEveryDecodableValue) {
    // Each scaling turns a raw value into a decoded one, and all 65536 raw values are run through
    // each. Captureless lambdas convert to these function pointers.
    double (*const scalings[])(double) = {
        [](double r) { return r / 256; },
        [](double r) { return (r - 32768) / 256; },
        [](double r) { return r / 6415; },
        [](double r) { return r * 163.8 / 327.68; },
        [](double r) { return r * 32.76 / 32768; },
        [](double r) { return r * 0.1744 - 216; },
        [](double r) { return r * 3.5568 - 61.6; },
        [](double r) { return (r - 32768) * 0.18766 - 250.2; },
        [](double r) { return (r - 32768) / 10000 * 3; },
    };
    int mismatches = 0;
    for (auto scale : scalings) {
        for (int r = 0; r < 65536; ++r) {
            double v = scale(r);
            // Every mismatch is counted, but only the first five are reported, to keep the output
            // short.
            if (TwoDecimalsText(v) != ReferenceTwoDecimals(v) && ++mismatches <= 5) {
                ADD_FAILURE() << "r=" << r << " v=" << FullPrecisionText(v) << " got "
                              << TwoDecimalsText(v) << " want " << ReferenceTwoDecimals(v);
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
    // These add values beyond the decodable ones: a tie that is not exact in binary, values whose
    // zero padding matters, and a value far below the hundredths.
    for (double v : {0.125, 2.675, 1.005, -3.456, 1e20, 123456789.125, 0.005, 1e-300}) {
        EXPECT_EQ(TwoDecimalsText(v), ReferenceTwoDecimals(v)) << v;
    }
}

// The full-precision text is printf's "%.17g" to the byte, and the whole-number text the
// rounded value's plain digits, for every raw value of every scaling and a few extremes.
TEST(DecimalText, FullPrecisionAndWholeNumbersAreTheClassicTexts) {
    std::vector<double> values = {0.0,    -0.0,    1e-320, -1e-320, 1e300,    -1e300,
                                  2.5,    3.5,     -2.5,   0.5,     1e15,     4294967295.0,
                                  9.9e18, -9.9e18, 1e22,   -4.5e18, 0.1 + 0.2};
    // Every seventh raw value is taken through four of the scalings.
    for (int r = 0; r < 65536; r += 7) {
        values.push_back(r * 163.8 / 327.68);
        values.push_back(r * 0.1744 - 216);
        values.push_back((r - 32768) / 10000.0 * 3);
        values.push_back(r * 3.5568 - 61.6);
    }
    for (double v : values) {
        char classic[400];
        std::snprintf(classic, sizeof classic, "%.17g", v);
        ASSERT_EQ(FullPrecisionText(v), classic);
        // nearbyint under the default rounding mode rounds half to even. Adding 0.0 turns -0.0
        // into +0.0, so -0.5 becomes "0" rather than "-0".
        std::snprintf(classic, sizeof classic, "%.0f", std::nearbyint(v) + 0.0);
        ASSERT_EQ(WholeNumberText(v), classic) << classic;
    }
}

TEST(DecimalText, FullPrecisionIsPrintfsTextForRandomDoubles) {
    std::mt19937_64 random(17);
    std::uniform_real_distribution<double> decade(-7, 17);
    int mismatches = 0;
    for (int i = 0; i < 400000; ++i) {
        // Half any bit pattern at all, half magnitudes that decoded values have.
        double v = i % 2 == 0 ? std::bit_cast<double>(random())
                              : std::pow(10.0, decade(random)) * (i % 4 == 1 ? -1 : 1);
        char classic[400];
        std::snprintf(classic, sizeof classic, "%.17g", v);
        if (FullPrecisionText(v) != classic && ++mismatches <= 5) {
            ADD_FAILURE() << classic << " became " << FullPrecisionText(v);
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// The text is appended after an existing "x". Comparing the whole string checks that the prefix is
// kept and that the text matches FormatParameterValue for every parameter 1..27.
TEST(FormatParameterValue, AppendingGivesTheSameText) {
    const double values[] = {0,
                             -0.0,
                             1,
                             2,
                             3,
                             4,
                             7,
                             0.004,
                             -0.004,
                             0.05,
                             -0.05,
                             0.125,
                             -12.5,
                             99.995,
                             1e7 + 0.125,
                             2147483647,
                             -41.599999999999994};
    for (int k = 1; k <= 27; ++k) {
        for (double v : values) {
            std::string appended = "x";
            AppendParameterValue(appended, k, v, ',');
            std::string expected = "x";
            expected += FormatParameterValue(k, v, ',');
            EXPECT_EQ(appended, expected) << k << " " << v;
        }
    }
}

}  // namespace
}  // namespace keldar
