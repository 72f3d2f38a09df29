// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "parameter_limits.h"
#include "station_captures.h"
#include "temp_capture.h"

namespace keldar::testing {
namespace {

// A line is a name, "=", then red low, yellow low, yellow high and red high, with "-" leaving one
// unset. "#" starts a comment anywhere, and blank lines, CRLF and spaces around "=" are accepted.
// Numbers 6, 18 and 19 are the three named parameters.
TEST(ParameterLimits, ReadsLimitsCommentsAndUnsetOnes) {
    std::vector<LimitProblem> problems;
    const auto limits = ParameterLimits::Parse(
        "# station limits\n"
        "Battery Voltage = 6.2 6.6 8.3 8.5\r\n"
        "\n"
        "  Battery Temp=-  -5 +40 -   # no red ones\n"
        "X-Ray Photometer = - - - 1e6\n",
        problems);
    EXPECT_TRUE(problems.empty());
    const ParameterLimit& battery = limits.Of(6);
    EXPECT_EQ(battery.redLow, 6.2);
    EXPECT_EQ(battery.yellowLow, 6.6);
    EXPECT_EQ(battery.yellowHigh, 8.3);
    EXPECT_EQ(battery.redHigh, 8.5);
    EXPECT_FALSE(limits.Of(18).redLow);
    EXPECT_EQ(limits.Of(18).yellowLow, -5);
    EXPECT_EQ(limits.Of(18).yellowHigh, 40);
    EXPECT_EQ(limits.Of(19).redHigh, 1e6);
    // A parameter without a line has no limit, yet one line makes the set non-empty.
    EXPECT_FALSE(limits.Of(1).Any());
    EXPECT_FALSE(limits.Empty());

    // A value equal to a limit counts in the milder band: 6.2 is yellow low, 6.6 is within and 8.5
    // is yellow high.
    const struct {
        double value;
        LimitLevel level;
    } levels[] = {{6.1, LimitLevel::RedLow},     {6.2, LimitLevel::YellowLow},
                  {6.5, LimitLevel::YellowLow},  {6.6, LimitLevel::Within},
                  {8.3, LimitLevel::Within},     {8.4, LimitLevel::YellowHigh},
                  {8.5, LimitLevel::YellowHigh}, {8.6, LimitLevel::RedHigh}};
    for (const auto& c : levels) {
        EXPECT_EQ(battery.Level(c.value), c.level) << c.value;
    }
}

// Each bad line gives one problem, with lines counted from 1 including the comment, and sets
// nothing, while the next line is still read. Names must match fully and in case, a line needs
// exactly four fields, and numbers take no comma, inf or hex. Set values must rise, skipping unset
// ones, so 9 before 8.5 fails.
TEST(ParameterLimits, AMalformedLineIsReportedOnceAndIgnored) {
    const struct {
        const char* line;
        const char* reason;
    } cases[] = {
        {"Battery Voltage 6.2 6.6 8.3 8.5", "no \"=\""},
        {"Battery Volts = 6.2 6.6 8.3 8.5", "no parameter is called \"Battery Volts\""},
        {"battery voltage = 6.2 6.6 8.3 8.5", "no parameter is called"},
        {"Battery Voltage = 6.2 6.6 8.3", "found 3"},
        {"Battery Voltage = 6.2 6.6 8.3 8.5 9", "found 5"},
        {"Battery Voltage = 6,2 6.6 8.3 8.5", "\"6,2\" is neither a number nor -"},
        {"Battery Voltage = 6.2 6.6 inf 8.5", "\"inf\""},
        {"Battery Voltage = 6.2 6.6 8.3 0x8", "\"0x8\""},
        {"Battery Voltage = 6.6 6.2 8.3 8.5", "must rise"},
        {"Battery Voltage = - 9 - 8.5", "must rise"},
    };
    for (const auto& c : cases) {
        std::vector<LimitProblem> problems;
        const auto limits = ParameterLimits::Parse(
            std::string("# first\n") + c.line + "\nBattery Temp = - 0 30 -\n", problems);
        ASSERT_EQ(problems.size(), 1u) << c.line;
        EXPECT_EQ(problems[0].line, 2) << c.line;
        EXPECT_NE(problems[0].reason.find(c.reason), std::string::npos) << problems[0].reason;
        EXPECT_FALSE(limits.Of(6).Any()) << c.line;
        EXPECT_EQ(limits.Of(18).yellowHigh, 30) << c.line;  // the lines around it still count
    }

    // Of two lines for one parameter, the first is kept and the second is reported.
    std::vector<LimitProblem> problems;
    const auto limits = ParameterLimits::Parse(
        "Battery Voltage = 6.2 6.6 8.3 8.5\nBattery Voltage = 1 2 3 4\n", problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(LimitProblemText("/etc/keldar/limits.ini", problems[0]),
              "/etc/keldar/limits.ini, line 2: a second line for \"Battery Voltage\"");
    EXPECT_EQ(limits.Of(6).redLow, 6.2);
}

TEST(ParameterLimits, ReadsAFileOrSaysWhyNot) {
    TempCapture dir(Bytes{}, "empty.kss");
    const std::string path = (dir.dir() / "limits.ini").string();
    std::vector<std::string> problems;
    // No file: no limits and nothing to report; a folder is no file either.
    EXPECT_TRUE(ReadParameterLimits(path, problems).Empty());
    EXPECT_TRUE(ReadParameterLimits(dir.dir().string(), problems).Empty());
    EXPECT_TRUE(problems.empty());

    // An unknown parameter is reported as the path, the line, then the reason, and the good line
    // before it still counts.
    std::string text = "Battery Voltage = 6.2 6.6 8.3 8.5\nNo Such Parameter = 1 2 3 4\n";
    Write(path, Bytes(text.begin(), text.end()));
    EXPECT_EQ(ReadParameterLimits(path, problems).Of(6).redHigh, 8.5);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_TRUE(problems[0].starts_with(path + ", line 2: ")) << problems[0];

    problems.clear();
    // A file over 1 MiB is ignored whole, good line included, with a single message.
    text.resize(std::size_t{1} << 20, '#');  // the good line, then comments past 1 MiB
    text += "\n";
    Write(path, Bytes(text.begin(), text.end()));
    EXPECT_TRUE(ReadParameterLimits(path, problems).Empty());
    EXPECT_EQ(problems, std::vector<std::string>{path + ": larger than 1 MiB, ignored"});
}

}  // namespace
}  // namespace keldar::testing
