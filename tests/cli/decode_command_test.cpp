// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "capture_builder.h"
#include "cli_run.h"
#include "temp_capture.h"

namespace keldar::testing {
namespace {

// One KISS record with a text timestamp, then two beacons: the first with the addresses "ABC" and
// "DEF", the second with the builder's defaults, which the logs show as KELDAR and KLD1-1.
Bytes TwoBeaconsAfterTimestamp(std::string_view timestamp) {
    Bytes capture = KissRecord(TextTimestampContent(timestamp));
    // Offset 34 holds the command count (7). Offset 104 holds -885, which the raw table shows as
    // -885/256 = -3.45703125 and the CSV rounds to -3.46.
    Append(capture, BeaconBuilder("ABC", 0, "DEF", 1).U16(34, 7).S16(104, -885).Record());
    // 1000 at offset 178 becomes 1000 × 0.1744 − 216 = −41.6 (−41.599999999999994 in full), and
    // the all-ones 32-bit value at 210 must print as 4294967295.
    Append(capture, BeaconBuilder().U16(34, 8).U16(178, 1000).U32(210, 0xFFFFFFFF).Record());
    return capture;
}

TEST(DecodeCommand, UsageErrorsExitWithTwo) {
    // An empty but existing capture makes the arguments, not an unopenable file, the cause of each
    // failure.
    TempCapture capture(Bytes{});
    // In order: no capture, a lone selector, an unknown option, two selectors, a repeated
    // selector, -o without a value, an empty --output= and two outputs.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--csv"},
        {"--bogus", capture.path()},
        {"--csv", "--raw", capture.path()},
        {"--csv", "--csv", capture.path()},
        {capture.path(), "-o"},
        {"--output=", capture.path()},
        {"-o", "a.csv", "-o", "b.csv", capture.path()},
    };
    for (const auto& args : cases) {
        Result run = RunWith(args);
        EXPECT_EQ(run.status, 2) << ::testing::PrintToString(args);
        EXPECT_NE(run.err.find("usage: keldar-decode"), std::string::npos);
        EXPECT_TRUE(run.out.empty());
    }
}

TEST(DecodeCommand, HelpAndVersionGoToStandardOutput) {
    Result help = RunWith({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--beacon-log"), std::string::npos);
    EXPECT_NE(help.out.find("--json"), std::string::npos);
    // This text is matched across a line break, so the wrapping of the help at that point is part
    // of what is checked.
    EXPECT_NE(help.out.find("no table\nlimit"), std::string::npos);
    Result version = RunWith({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out,
              "keldar-decode 0.3\nCopyright (C) 2018 the Keldar team\nLicense: GPL-3.0-or-later\n");
    EXPECT_TRUE(version.err.empty());
}

TEST(DecodeCommand, CsvHeaderAndDisplayedValues) {
    TempCapture capture(TwoBeaconsAfterTimestamp("2024-05-17 12:34:56.789 UTC"));
    Result run = RunWith({capture.path()});
    ASSERT_EQ(run.status, 0) << run.err;
    std::istringstream lines(run.out);
    std::string header, first, second, rest;
    std::getline(lines, header);
    std::getline(lines, first);
    std::getline(lines, second);
    EXPECT_FALSE(std::getline(lines, rest));
    // Only the header's start, one middle column and its end are pinned, and exactly two rows must
    // follow it.
    EXPECT_EQ(header.substr(0, 74),
              "Beacon,Timestamp,Cmds since boot,CDH Board Temp [C],Comm Board Temp [C],Mo");
    EXPECT_NE(header.find(",X-Ray Photometer [DN],"), std::string::npos);
    EXPECT_TRUE(
        header.ends_with(",Flight Model,Spacecraft Mode,Pointing Mode,Eclipse,Enable "
                         "X123,Enable SPS"));
    // A zero field prints as 0.00, and the zeroed state fields print as UNKNOWN, COARSE and False.
    EXPECT_TRUE(first.starts_with("1,2024-05-17 12:34:56.789 UTC,7,-3.46,0.00,"));
    EXPECT_TRUE(first.ends_with(",0,UNKNOWN,COARSE,False,False,False"));
    EXPECT_NE(second.find(",-41.60,"), std::string::npos);
    EXPECT_NE(second.find(",4294967295,"), std::string::npos);
}

TEST(DecodeCommand, RawValuesKeepEveryDigit) {
    TempCapture capture(TwoBeaconsAfterTimestamp("2024-05-17 12:34:56.789 UTC"));
    Result run = RunWith({"--raw", capture.path()});
    ASSERT_EQ(run.status, 0);
    // Raw values keep 17 significant digits: -61.600000000000001 here, where the JSON test gets
    // the shortest text -61.6 for the same beacon. Zero fields on the 0.1744 scale show -216.
    EXPECT_NE(run.out.find("\n2,2024-05-17 12:34:56.789 UTC,8,0,0,0,0,0,0,0,0,0,0,0,"
                           "-41.599999999999994,-216,-216,-61.600000000000001,"),
              std::string::npos);
    EXPECT_NE(run.out.find("\n1,2024-05-17 12:34:56.789 UTC,7,-3.45703125,"), std::string::npos);
}

TEST(DecodeCommand, TimestampFieldIsQuotedAndConvertedToUtf8) {
    struct Case {
        std::string stored;  // the text after the command byte
        std::string field;   // as it appears in the CSV row
    };
    // Bytes are read as Latin-1: 0xE9 becomes C3 A9 and 0xA0 becomes C2 A0. A control code c
    // becomes U+2400 + c, so ESC 0x1B becomes U+241B (E2 90 9B). A comma or a quote makes the
    // whole field quoted, with its quotes doubled, and the formula apostrophe goes inside those
    // quotes. A leading tab also counts as a formula start.
    const Case cases[] = {
        {"12:00, \"pass\" 3", "\"12:00, \"\"pass\"\" 3\""},
        {std::string("caf\xE9 ") + std::string(2, '\0'), "caf\xC3\xA9"},
        // Codes 0-31 other than TAB as control pictures: a row is always one line.
        {std::string("a\0b", 3),
         "a\xE2\x90\x80"
         "b"},
        {"line\nbreak\r!\x1B?",
         "line\xE2\x90\x8A"
         "break\xE2\x90\x8D!\xE2\x90\x9B?"},
        {"tab\there", "tab\there"},
        // C1 codes (0x9B is CSI) as U+FFFD: a terminal never receives a control sequence.
        {"\x9B"
         "2J\x85\xA0",
         "\xEF\xBF\xBD"
         "2J\xEF\xBF\xBD\xC2\xA0"},
        // A field a spreadsheet would take for a formula starts with a quote.
        {"=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0"},
        {"+1", "'+1"},
        {"-1", "'-1"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\t=1", "'\t=1"},
        {"=a,b", "\"'=a,b\""},
        {"\r=1", "\xE2\x90\x8D=1"},  // a CR is shown as its picture, which is no formula
        {"a=1", "a=1"},
    };
    for (const Case& c : cases) {
        // Padded to 27 characters with blanks, which the field drops again.
        std::string text =
            c.stored + std::string(27 - std::min<std::size_t>(27, c.stored.size()), ' ');
        Bytes capture = KissRecord(TextTimestampContent(text));
        Append(capture, BeaconBuilder().Record());
        TempCapture file(capture);
        Result run = RunWith({file.path()});
        // The row after the header must begin with beacon number 1, the converted field and the
        // comma that ends it.
        std::string row = run.out.substr(run.out.find('\n') + 1);
        EXPECT_EQ(row.substr(0, 2 + c.field.size() + 1), "1," + c.field + ",") << c.field;
    }
}

TEST(DecodeCommand, BinaryTimestampsAppearAsUtcText) {
    // Eleven bytes framed by 0xC0 at each end make one KISS record carrying a binary timestamp.
    // The row must show it as UTC text to the millisecond.
    Bytes capture = {0xC0, 0x09, 0x00, 0x00, 0x01, 0x8F, 0x86, 0x6C, 0x60, 0xBD, 0xC0};
    Append(capture, BeaconBuilder().Record());
    TempCapture file(capture);
    Result run = RunWith({file.path()});
    EXPECT_NE(run.out.find("\n1,2024-05-17 12:00:00.701 UTC,"), std::string::npos);
}

TEST(DecodeCommand, LogsKeepTheirLineEnds) {
    TempCapture capture(TwoBeaconsAfterTimestamp("2024-05-17 12:34:56.789 UTC"));
    Result frames = RunWith({"--frame-log", capture.path()});
    // The frame log writes destination---source followed by "|  272" and the beacon log writes the
    // source alone. Both end each line with LF.
    EXPECT_EQ(frames.out.substr(frames.out.find('\n') + 1),
              "ABC---DEF-1|  272\nKELDAR---KLD1-1|  272\n");
    Result beacons = RunWith({"--beacon-log", capture.path()});
    EXPECT_EQ(beacons.out, "DEF-1 | 272\nKLD1-1 | 272\n");
    Result hex = RunWith({"--hex-log", capture.path()});
    // Two lines of 818 characters each: 272 bytes at three characters ("XX ") make 816, plus CR
    // LF. The last byte of a line is C0, and the next line starts right after the CR LF.
    EXPECT_EQ(hex.out.size(), 2u * 818);
    EXPECT_EQ(hex.out.substr(0, 6), "00 82 ");
    EXPECT_EQ(hex.out.substr(813, 6), "C0 \r\n0");
}

TEST(DecodeCommand, FilesCountOnAndUnreadableOnesAreReported) {
    TempCapture a(TwoBeaconsAfterTimestamp("2024-05-17 12:34:56.789 UTC"));
    TempCapture b(BeaconBuilder().U16(34, 99).Record());
    // The middle capture cannot be opened, so the status is 1, but both readable files are still
    // decoded. "--" between names is accepted.
    Result run = RunWith({a.path(), "/nonexistent/keldar.kss", "--", b.path()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("keldar-decode: /nonexistent/keldar.kss: "), std::string::npos);
    // The timestamp of the first file carries over to the beacon of the last one.
    EXPECT_NE(run.out.find("\n3,2024-05-17 12:34:56.789 UTC,99,"), std::string::npos);
}

TEST(DecodeCommand, OutputFileIsWrittenButNeverOverAnInput) {
    TempCapture capture(TwoBeaconsAfterTimestamp("2024-05-17 12:34:56.789 UTC"));
    const auto output = capture.dir() / "table.csv";
    Result run = RunWith({"--output=" + output.string(), capture.path()});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.empty());
    // With -o nothing goes to standard output, and the file holds exactly what the same run would
    // have printed.
    EXPECT_EQ(ReadFile(output), RunWith({capture.path()}).out);

    const std::string before = ReadFile(capture.path());
    // The output named as the input is refused, and the capture stays byte for byte as it was.
    Result refused = RunWith({"-o", capture.path(), capture.path()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("refusing"), std::string::npos);
    EXPECT_EQ(ReadFile(capture.path()), before);

    Result missingDir = RunWith({"-o", (capture.dir() / "no" / "x.csv").string(), capture.path()});
    EXPECT_EQ(missingDir.status, 1);
    // An output in a missing folder fails without the folder being created.
    EXPECT_FALSE(std::filesystem::exists(capture.dir() / "no"));
}

TEST(DecodeCommand, EveryLogLineIsOneLineWhateverTheAddressBytes) {
    // Address bytes that shift right to NUL, LF and CR: one line per record all the same.
    BeaconBuilder beacon("", 0, "", 0);
    const std::uint8_t destination[6] = {0x00, 0x14, 0x1A, 0x82, 0x82, 0x40};
    // The destination goes at offsets 2 to 7 and the same bytes in reverse order at 9 to 14, so
    // the expected source text is the destination read backwards.
    for (int i = 0; i < 6; ++i) {
        beacon.Byte(2 + i, destination[i]);
        beacon.Byte(9 + i, destination[5 - i]);
    }
    Bytes capture = beacon.Record();
    Append(capture, beacon.Record());
    TempCapture file(capture);

    const std::string dest =
        "\xE2\x90\x80\xE2\x90\x8A\xE2\x90\x8D"
        "AA";
    const std::string source = "AA\xE2\x90\x8D\xE2\x90\x8A\xE2\x90\x80";
    Result frames = RunWith({"--frame-log", file.path()});
    EXPECT_EQ(frames.out, dest + "---" + source + "|  272\n" + dest + "---" + source + "|  272\n");
    Result beacons = RunWith({"--beacon-log", file.path()});
    EXPECT_EQ(beacons.out, source + " | 272\n" + source + " | 272\n");
    // The hex log shows the bytes themselves.
    Result hex = RunWith({"--hex-log", file.path()});
    // The hex log begins with 00 and then the address bytes unchanged, not as pictures.
    EXPECT_EQ(hex.out.substr(0, 21), "00 00 14 1A 82 82 40 ");
}

TEST(DecodeCommand, EveryBeaconGetsItsRowPastTheWindowsTable) {
    // 32767 + 3 = 32770 beacons, so the last row's number and command count, both 32770, lie above
    // the largest signed 16-bit value.
    constexpr int kBeacons = 32767 + 3;
    Bytes capture;
    capture.reserve(kBeacons * 274);
    for (int n = 1; n <= kBeacons; ++n) {
        Append(capture, BeaconBuilder().U16(34, static_cast<std::uint16_t>(n)).Record());
    }
    TempCapture file(capture);
    for (const std::string selector : {"--csv", "--raw"}) {
        Result run = RunWith({selector, file.path()});
        ASSERT_EQ(run.status, 0) << run.err;
        // One header line plus one line per beacon. The last row's timestamp field is empty
        // because this capture has no timestamp record.
        EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1 + kBeacons) << selector;
        EXPECT_NE(run.out.find("\n32770,,32770,"), std::string::npos) << selector;
    }
    Result json = RunWith({"--json", file.path()});
    // JSON lines and the beacon log have no header, so they hold exactly one line per beacon.
    EXPECT_EQ(std::count(json.out.begin(), json.out.end(), '\n'), kBeacons);
    EXPECT_NE(json.out.find("\n{\"beacon\":32770,"), std::string::npos);
    Result beacons = RunWith({"--beacon-log", file.path()});
    EXPECT_EQ(std::count(beacons.out.begin(), beacons.out.end(), '\n'), kBeacons);
}

TEST(DecodeCommand, AnEmptyCaptureNameIsAFileThatCannotBeOpened) {
    TempCapture a(BeaconBuilder().U16(34, 5).Record());
    // The empty name is reported quoted as "", and the readable capture after it is still decoded
    // as row 1, with no timestamp and a count of 5.
    Result run = RunWith({"", a.path()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("keldar-decode: \"\": "), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("\n1,,5,"), std::string::npos);

    // When no capture could be opened, nothing is written: not even the CSV header, nor over
    // an output file that is there.
    for (const char* selector : {"--csv", "--raw", "--frame-log"}) {
        Result none = RunWith({selector, "", "/nonexistent/keldar.kss"});
        EXPECT_EQ(none.status, 1);
        EXPECT_EQ(none.out, "") << selector;
    }
    // A name's control codes are shown, never obeyed.
    Result named =
        RunWith({"/nonexistent/\x1B[2J\xC2\x9B"
                 "0m\xC3\xA9.kss"});
    // The name is read as UTF-8, unlike the Latin-1 timestamp field: ESC becomes U+241B, the
    // encoded C1 code C2 9B becomes U+FFFD, and é (C3 A9) passes through unchanged.
    EXPECT_NE(named.err.find("keldar-decode: /nonexistent/\xE2\x90\x9B[2J\xEF\xBF\xBD"
                             "0m\xC3\xA9.kss: "),
              std::string::npos)
        << named.err;
    const std::filesystem::path kept = a.dir() / "kept.csv";
    WriteFile(kept, "keep me\n");
    // The only capture cannot be opened, so the existing output file is left untouched.
    Result toFile = RunWith({"-o", kept.string(), ""});
    EXPECT_EQ(toFile.status, 1);
    EXPECT_EQ(ReadFile(kept), "keep me\n");
}

TEST(DecodeCommand, JsonLinesOneObjectPerBeacon) {
    TempCapture capture(TwoBeaconsAfterTimestamp("2024-05-17 12:34:56.789 UTC"));
    Result run = RunWith({"--json", capture.path()});
    ASSERT_EQ(run.status, 0) << run.err;
    std::istringstream lines(run.out);
    std::string first, second, rest;
    std::getline(lines, first);
    std::getline(lines, second);
    EXPECT_FALSE(std::getline(lines, rest));
    EXPECT_TRUE(run.out.ends_with("}}\n"));

    const std::string head =
        "{\"beacon\":1,\"timestamp\":\"2024-05-17 12:34:56.789 UTC\","
        "\"utc\":\"2024-05-17T12:34:56.789Z\",\"frame\":\"";
    ASSERT_TRUE(first.starts_with(head)) << first;
    // 540 hex digits are the 270 bytes at positions 2 to 271, two digits each.
    const std::string frame = first.substr(head.size(), 540);
    // Positions 2 to 271: the addresses first, the command count at 34 and 35.
    EXPECT_TRUE(frame.starts_with("828486404040")) << frame;
    // The count 7 is stored low byte first, so it reads "0700" at digit 2 × (34 − 2) = 64.
    EXPECT_EQ(frame.substr(2 * (34 - 2), 4), "0700");
    EXPECT_EQ(frame.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    const std::string values = "\",\"values\":{\"Cmds since boot\":7,\"CDH Board Temp\":";
    EXPECT_EQ(first.substr(head.size() + 540, values.size()), values);
    EXPECT_NE(first.find("\"CDH Board Temp\":-3.45703125,\"Comm Board Temp\":0,"),
              std::string::npos);
    EXPECT_TRUE(first.ends_with(
        ",\"Flight Model\":0,\"Spacecraft Mode\":0,\"Pointing Mode\":0,\"Eclipse\":0,"
        "\"Enable X123\":0,\"Enable SPS\":0}}"));
    EXPECT_NE(second.find(",\"SolarPanelMinusY Temp\":-41.599999999999994,"), std::string::npos);
    EXPECT_NE(second.find(",\"BatteryCharge Curr\":-61.6,"), std::string::npos);
    EXPECT_NE(second.find(",\"X-Ray Photometer\":4294967295,"), std::string::npos);
    // 5 top-level keys (beacon, timestamp, utc, frame, values) plus 27 value names give 32 colons,
    // and each of the two times adds two more in hh:mm:ss.
    EXPECT_EQ(std::count(first.begin(), first.end(), ':'), 5 + 27 + 4);  // and the times' four
}

TEST(DecodeCommand, JsonTimestampsAreEscapedAndUtcOnlyWhenExact) {
    struct Case {
        std::string stored;
        std::string timestamp;  // the JSON text of "timestamp"
        std::string utc;        // the JSON text of "utc"
    };
    // "utc" is filled in only for the exact form "YYYY-MM-DD hh:mm:ss.mmm UTC". A wrong zone or a
    // comma before the milliseconds gives null. A quote and a backslash are escaped, a tab becomes
    // \t and LF becomes its picture. An all-blank timestamp becomes "", not null.
    const Case cases[] = {
        {"2024-05-17 12:34:56.789 UTC", "\"2024-05-17 12:34:56.789 UTC\"",
         "\"2024-05-17T12:34:56.789Z\""},
        {"2024-05-17 12:34:56.789 UTZ", "\"2024-05-17 12:34:56.789 UTZ\"", "null"},
        {"2024-05-17 12:34:56,789 UTC", "\"2024-05-17 12:34:56,789 UTC\"", "null"},
        {"a\"b\\c\td\ne\xE9",
         "\"a\\\"b\\\\c\\td\xE2\x90\x8A"
         "e\xC3\xA9\"",
         "null"},
        {"", "\"\"", "null"},
    };
    for (const Case& c : cases) {
        // The exact form is 27 characters, so it gets no padding, and every other case is shorter,
        // which keeps this subtraction from wrapping.
        std::string text = c.stored + std::string(27 - c.stored.size(), ' ');
        Bytes capture = KissRecord(TextTimestampContent(text));
        Append(capture, BeaconBuilder().Record());
        TempCapture file(capture);
        Result run = RunWith({"--json", file.path()});
        EXPECT_NE(run.out.find("{\"beacon\":1,\"timestamp\":" + c.timestamp + ",\"utc\":" + c.utc +
                               ",\"frame\":\""),
                  std::string::npos)
            << c.stored << "\n"
            << run.out.substr(0, 100);
    }
}

}  // namespace
}  // namespace keldar::testing
