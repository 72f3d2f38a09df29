// SPDX-License-Identifier: GPL-3.0-or-later
// keldar-decode --passes: the pass lines, the closing count and the exit statuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "beacon_csv.h"
#include "beacon_json.h"
#include "beacon_time.h"
#include "capture_builder.h"
#include "cli_run.h"
#include "decode_fixture.h"
#include "parameter_catalogue.h"
#include "sample_capture.h"
#include "temp_capture.h"
#include "timestamp_record.h"

namespace keldar::testing {
namespace {

constexpr std::int64_t kStart = 1715949296789;  // 2024-05-17 12:34:56.789 UTC

// Builds a timestamp record for `ms` followed by a default beacon whose 16-bit field at position
// 34 holds `commands`. The passes output shows that field as "Cmds since boot", so each call adds
// one timed beacon with a known command count.
Bytes BeaconAt(std::int64_t ms, int commands) {
    Bytes bytes = KissRecord(TextTimestampContent(UtcTimestampText(ms)));
    Append(bytes, BeaconBuilder().U16(34, static_cast<std::uint16_t>(commands)).Record());
    return bytes;
}

// getline splits on '\n', so a trailing newline adds no empty last element and empty text gives an
// empty vector.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The text of `key`'s value in a flat piece of JSON, up to the next ',' or '}'.
std::string ValueText(const std::string& json, const std::string& key, std::size_t from = 0) {
    // The search starts at `from`, so a caller can begin at a caption's position and get that
    // caption's own "min". A missing key yields a readable marker instead of throwing, so the
    // assertion fails with a message.
    const std::size_t at = json.find("\"" + key + "\":", from);
    if (at == std::string::npos) {
        return "(missing " + key + ")";
    }
    // Skips the key, its two quotes and the colon. For key "pass" found at 1 in {"pass":1,...},
    // start is 1+4+3 = 8 and the text is 1. String values keep their quotes.
    const std::size_t start = at + key.size() + 3;
    return json.substr(start, json.find_first_of(",}", start) - start);
}

TEST(PassesCommand, OnePassLineInTheFormatOfTheBeaconLines) {
    // Beacons sit at 0 s, 590 s and 1190 s. The second gap is exactly 600 s and still joins the
    // pass, so one line covers all three, ending 19 min 50 s after the start.
    Bytes capture = BeaconAt(kStart, 1);
    Append(capture, BeaconAt(kStart + 590000, 1));
    Append(capture, BeaconAt(kStart + 1190000, 2));  // exactly the gap after the one before
    TempCapture file(capture);
    Result run = RunWith({"--passes", file.path()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.err.empty());
    const auto lines = Lines(run.out);
    // When every beacon has a time and none repeats, no closing count line is written.
    ASSERT_EQ(lines.size(), 1u);
    // The mean of commands 1, 1 and 2 is 4/3. Fields left at zero give 0, except the panel
    // temperature, whose zero raw value decodes to -216.
    EXPECT_TRUE(lines[0].starts_with(
        "{\"pass\":1,\"start\":\"2024-05-17T12:34:56.789Z\",\"end\":\"2024-05-17T12:54:46.789Z\","
        "\"beacons\":3,\"values\":{\"Cmds since boot\":{\"min\":1,\"max\":2,"
        "\"mean\":1.3333333333333333},\"CDH Board Temp\":{\"min\":0,\"max\":0,\"mean\":0},"))
        << lines[0];
    EXPECT_NE(lines[0].find(",\"SolarPanelMinusY Temp\":{\"min\":-216,\"max\":-216,"
                            "\"mean\":-216},"),
              std::string::npos);
    EXPECT_TRUE(lines[0].ends_with(",\"Enable SPS\":{\"min\":0,\"max\":0,\"mean\":0}}}"));
    // The 27 captions in catalogue order.
    std::size_t at = 0;
    // Each caption is searched for from where the previous one was found. The loop therefore fails
    // if any caption is absent or out of catalogue order.
    for (const ParameterInfo& parameter : ParameterCatalogue()) {
        std::string key(1, '"');
        key.append(parameter.caption).append("\":{\"min\":");
        at = lines[0].find(key, at);
        ASSERT_NE(at, std::string::npos) << parameter.caption;
    }
}

// Passes of one beacon each have that beacon's values as minimum, maximum and mean, written
// exactly as the beacon lines write them.
TEST(PassesCommand, NumbersAreWrittenAsTheBeaconLinesWriteThem) {
    SampleRecipe recipe{.beacons = 50, .beaconSpacingSeconds = 2};
    TempCapture file(GenerateSampleCapture(recipe));
    // A 1 s gap is shorter than the 2 s spacing, so every beacon is its own pass and pass lines
    // pair one to one with beacon lines.
    Result passes = RunWith({"--passes", "--pass-gap", "1", file.path()});
    Result beacons = RunWith({"--json", file.path()});
    ASSERT_EQ(passes.status, 0);
    const auto passLines = Lines(passes.out), beaconLines = Lines(beacons.out);
    ASSERT_EQ(passLines.size(), 50u);
    for (std::size_t i = 0; i < passLines.size(); ++i) {
        EXPECT_EQ(ValueText(passLines[i], "start"), ValueText(beaconLines[i], "utc"));
        EXPECT_EQ(ValueText(passLines[i], "pass"), std::to_string(i + 1));
        for (const char* caption : {"Battery Voltage", "SolarPanelPlusX Curr", "Battery Temp",
                                    "X-Ray Photometer", "Sun Rel Y-Position", "Eclipse"}) {
            const std::string value = ValueText(beaconLines[i], caption);
            // Passing the caption's position makes min, max and mean come from that caption's
            // object, not from the first one in the line.
            const std::size_t at = passLines[i].find(std::string("\"") + caption + "\"");
            EXPECT_EQ(ValueText(passLines[i], "min", at), value) << caption;
            EXPECT_EQ(ValueText(passLines[i], "max", at), value) << caption;
            EXPECT_EQ(ValueText(passLines[i], "mean", at), value) << caption;
        }
    }
}

TEST(PassesCommand, CapturesInAnyOrderGiveTheSamePasses) {
    // Sorted by time, the beacons are a's at 0 s and 1 s, b's second at 1 s and b's first at 602
    // s. The 601 s gap splits them into a pass of three and a pass of one starting 10 min 2 s
    // later.
    TempCapture a(Concat({BeaconAt(kStart, 1), BeaconAt(kStart + 1000, 2)}), "a.kss");
    TempCapture b(Concat({BeaconAt(kStart + 602000, 3), BeaconAt(kStart + 1000, 4)}), "b.kss");
    // Without timestamp records: its beacons have no time, whatever came before it.
    TempCapture c(BeaconBuilder().Record(), "c.kss");
    Result forward = RunWith({"--passes", a.path(), b.path(), c.path()});
    // a is given twice, so its two beacons count as duplicates and leave the passes unchanged. b's
    // beacon sharing a time with a's second is not a duplicate in either run.
    Result backward = RunWith({"--passes", c.path(), b.path(), a.path(), a.path()});
    ASSERT_EQ(forward.status, 0);
    const auto lines = Lines(forward.out);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(ValueText(lines[0], "beacons"), "3");
    EXPECT_EQ(ValueText(lines[0], "max"), "4");  // commands of a's two and b's second
    EXPECT_EQ(ValueText(lines[1], "start"), "\"2024-05-17T12:44:58.789Z\"");
    EXPECT_EQ(lines[2], "{\"without_time\":1,\"duplicates\":0}");
    auto twice = Lines(backward.out);
    EXPECT_EQ(twice.back(), "{\"without_time\":1,\"duplicates\":2}");
    twice.back() = lines.back();
    EXPECT_EQ(twice, lines);
}

TEST(PassesCommand, StatusesAndMessagesAsForTheOtherSelectors) {
    TempCapture file(BeaconAt(kStart, 5));
    // Each must exit 2 with the usage and no stdout. The cases are gaps outside 1..86400, signs,
    // fractions, units, an empty or absent value, a repeated gap, a gap without --passes, a second
    // selector, and no capture.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--passes", "--pass-gap", "0", file.path()},
             {"--passes", "--pass-gap", "86401", file.path()},
             {"--passes", "--pass-gap", "-5", file.path()},
             {"--passes", "--pass-gap", "+5", file.path()},
             {"--passes", "--pass-gap", "1.5", file.path()},
             {"--passes", "--pass-gap", "60s", file.path()},
             {"--passes", "--pass-gap=", file.path()},
             {"--passes", file.path(), "--pass-gap"},
             {"--passes", "--pass-gap", "60", "--pass-gap", "60", file.path()},
             {"--pass-gap", "60", file.path()},
             {"--passes", "--json", file.path()},
             {"--csv", "--passes", file.path()},
             {"--passes"},
         }) {
        Result run = RunWith(args);
        EXPECT_EQ(run.status, 2) << ::testing::PrintToString(args);
        EXPECT_NE(run.err.find("usage: keldar-decode"), std::string::npos);
        EXPECT_TRUE(run.out.empty());
    }
    // Both bounds are accepted, and a leading zero still reads as decimal, in the separate and the
    // '=' form alike.
    for (const char* gap : {"1", "86400", "0600"}) {
        EXPECT_EQ(RunWith({"--passes", "--pass-gap", gap, file.path()}).status, 0) << gap;
        EXPECT_EQ(RunWith({"--passes", std::string("--pass-gap=") + gap, file.path()}).status, 0);
    }

    // An unreadable capture is reported and the others still give their passes.
    Result missing = RunWith({"--passes", "/nonexistent/keldar.kss", file.path(), ""});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err,
              "keldar-decode: /nonexistent/keldar.kss: No such file or directory\n"
              "keldar-decode: \"\": No such file or directory\n");
    // The readable capture still gives its one pass line; there is no count line because both
    // counts are zero.
    EXPECT_EQ(Lines(missing.out).size(), 1u);
    Result folder = RunWith({"--passes", file.dir().string()});
    EXPECT_EQ(folder.status, 1);
    EXPECT_NE(folder.err.find("Is a directory"), std::string::npos);

    // No beacon at all: no output.
    TempCapture empty(Bytes{});
    // An empty capture exits 0 and prints not even a count line.
    Result none = RunWith({"--passes", empty.path()});
    EXPECT_EQ(none.status, 0);
    EXPECT_TRUE(none.out.empty());

    const auto output = file.dir() / "passes.jsonl";
    EXPECT_EQ(RunWith({"--passes", "-o", output.string(), file.path()}).status, 0);
    EXPECT_EQ(ReadFile(output), RunWith({"--passes", file.path()}).out);
    // Naming an input capture as the output exits with 1.
    EXPECT_EQ(RunWith({"--passes", "-o", file.path(), file.path()}).status, 1);
}

// A beacon has a time on the time axis exactly when its JSON line has a "utc".
TEST(PassesCommand, BeaconsHaveATimeExactlyWhenTheirUtcIsNotNull) {
    const std::string texts[] = {
        "\t2024-05-17 12:34:56.789 UTC",
        "2024-05-17 12:34:56.789 UTC",
        "\t\t2024-05-17 12:34:56.789 UTC",
        std::string("\t2024-05-17 12:34:56.789 UTC\0\0 \x01", 32),
        "\t2024-05-17 12:34:56.789 UTC.",
        "\t 2024-05-17 12:34:56.789 UTC",
        "\t2024-05-17T12:34:56.789 UTC",
        "\t2024-5-17 12:34:56.7890 UTC",
        "\t2024-05-17 12:34:56.78\xB9 UTC",
        "\t9999-99-99 99:99:99.999 UTC",
        "",
    };
    for (const std::string& text : texts) {
        std::string shown;
        // When the ISO form of the text a beacon line would show is empty, that line's utc is null
        // and the decoder must find no time. Otherwise both must agree.
        AppendTimestampText(shown, text);
        const std::string iso = IsoUtcText(shown);
        const auto time = BeaconTimeOf(text);
        EXPECT_EQ(time.has_value(), !iso.empty()) << text;
        if (time) {
            EXPECT_EQ(IsoText(*time), iso);
        }
    }
}

}  // namespace
}  // namespace keldar::testing
