#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "capture_builder.h"
#include "decode_command.h"
#include "temp_capture.h"

namespace keldar::testing {
namespace {

struct Result {
    int status;
    std::string out;
    std::string err;
};

Result RunWith(std::vector<std::string> args) {
    std::ostringstream out, err;
    int status = RunDecodeCommand(args, out, err);
    return {status, out.str(), err.str()};
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

Bytes TwoBeaconsAfterTimestamp(std::string_view timestamp) {
    Bytes capture = KissRecord(TextTimestampContent(timestamp));
    Append(capture, BeaconBuilder("ABC", 0, "DEF", 1).U16(34, 7).S16(104, -885).Record());
    Append(capture, BeaconBuilder().U16(34, 8).U16(178, 1000).U32(210, 0xFFFFFFFF).Record());
    return capture;
}

TEST(DecodeCommand, UsageErrorsExitWithTwo) {
    TempCapture capture(Bytes{});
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
    Result version = RunWith({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "keldar-decode 0.3\n");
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
    EXPECT_EQ(header.substr(0, 74),
              "Beacon,Timestamp,Cmds since boot,CDH Board Temp [C],Comm Board Temp [C],Mo");
    EXPECT_NE(header.find(",X-Ray Photometer [DN],"), std::string::npos);
    EXPECT_TRUE(
        header.ends_with(",Flight Model,Spacecraft Mode,Pointing Mode,Eclipse,Enable "
                         "X123,Enable SPS"));
    EXPECT_TRUE(first.starts_with("1,2024-05-17 12:34:56.789 UTC,7,-3.46,0.00,"));
    EXPECT_TRUE(first.ends_with(",0,UNKNOWN,COARSE,False,False,False"));
    EXPECT_NE(second.find(",-41.60,"), std::string::npos);
    EXPECT_NE(second.find(",4294967295,"), std::string::npos);
}

TEST(DecodeCommand, RawValuesKeepEveryDigit) {
    TempCapture capture(TwoBeaconsAfterTimestamp("2024-05-17 12:34:56.789 UTC"));
    Result run = RunWith({"--raw", capture.path()});
    ASSERT_EQ(run.status, 0);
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
    const Case cases[] = {
        {"12:00, \"pass\" 3", "\"12:00, \"\"pass\"\" 3\""},
        {std::string("caf\xE9 ") + std::string(2, '\0'), "caf\xC3\xA9"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
        {"line\nbreak", "\"line\nbreak\""},
    };
    for (const Case& c : cases) {
        // Padded to 27 characters with blanks, which the field drops again.
        std::string text =
            c.stored + std::string(27 - std::min<std::size_t>(27, c.stored.size()), ' ');
        Bytes capture = KissRecord(TextTimestampContent(text));
        Append(capture, BeaconBuilder().Record());
        TempCapture file(capture);
        Result run = RunWith({file.path()});
        std::string row = run.out.substr(run.out.find('\n') + 1);
        EXPECT_EQ(row.substr(0, 2 + c.field.size() + 1), "1," + c.field + ",") << c.field;
    }
}

TEST(DecodeCommand, BinaryTimestampsAppearAsUtcText) {
    Bytes capture = {0xC0, 0x09, 0x00, 0x00, 0x01, 0x8F, 0x86, 0x6C, 0x60, 0xBD, 0xC0};
    Append(capture, BeaconBuilder().Record());
    TempCapture file(capture);
    Result run = RunWith({file.path()});
    EXPECT_NE(run.out.find("\n1,2024-05-17 12:00:00.701 UTC,"), std::string::npos);
}

TEST(DecodeCommand, LogsKeepTheirLineEnds) {
    TempCapture capture(TwoBeaconsAfterTimestamp("2024-05-17 12:34:56.789 UTC"));
    Result frames = RunWith({"--frame-log", capture.path()});
    EXPECT_EQ(frames.out.substr(frames.out.find('\n') + 1),
              "ABC---DEF-1|  272\nKELDAR---KLD1-1|  272\n");
    Result beacons = RunWith({"--beacon-log", capture.path()});
    EXPECT_EQ(beacons.out, "DEF-1 | 272\nKLD1-1 | 272\n");
    Result hex = RunWith({"--hex-log", capture.path()});
    EXPECT_EQ(hex.out.size(), 2u * 818);
    EXPECT_EQ(hex.out.substr(0, 6), "00 82 ");
    EXPECT_EQ(hex.out.substr(813, 6), "C0 \r\n0");
}

TEST(DecodeCommand, FilesCountOnAndUnreadableOnesAreReported) {
    TempCapture a(TwoBeaconsAfterTimestamp("2024-05-17 12:34:56.789 UTC"));
    TempCapture b(BeaconBuilder().U16(34, 99).Record());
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
    EXPECT_EQ(ReadFile(output), RunWith({capture.path()}).out);

    const std::string before = ReadFile(capture.path());
    Result refused = RunWith({"-o", capture.path(), capture.path()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("refusing"), std::string::npos);
    EXPECT_EQ(ReadFile(capture.path()), before);

    Result missingDir = RunWith({"-o", (capture.dir() / "no" / "x.csv").string(), capture.path()});
    EXPECT_EQ(missingDir.status, 1);
    EXPECT_FALSE(std::filesystem::exists(capture.dir() / "no"));
}

}  // namespace
}  // namespace keldar::testing
