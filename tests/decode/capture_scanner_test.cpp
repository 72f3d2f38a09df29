// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "decode_fixture.h"

namespace keldar::testing {
namespace {

constexpr std::uint8_t C0 = 0xC0, DB = 0xDB, DC = 0xDC, DD = 0xDD;

// Record contents of distinct lengths, so the frame log tells which record was read.
const Bytes A = {0x01, 0x41, 0x42};              // FrameLength 4 with its FEND
const Bytes B = {0x01, 0x43, 0x44, 0x45, 0x46};  // FrameLength 6

struct FramingCase {
    const char* name;
    Bytes capture;
    std::vector<int> lengths;  // FrameLength of each record, in order
};

class FramingTest : public ::testing::TestWithParam<FramingCase> {};

TEST_P(FramingTest, YieldsTheExpectedRecords) {
    const FramingCase& c = GetParam();
    DecodingState state;
    RecordingSink sink;
    DecodeBytes(c.capture, state, sink);
    std::vector<int> lengths;
    for (const std::string& line : sink.frameLog) {
        lengths.push_back(LoggedLength(line));
    }
    EXPECT_EQ(lengths, c.lengths) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Captures, FramingTest,
    ::testing::Values(
        FramingCase{"each record with its own FENDs", Concat({{C0}, A, {C0, C0}, B, {C0}}), {4, 6}},
        FramingCase{
            "a FEND shared by two records loses the second", Concat({{C0}, A, {C0}, B, {C0}}), {4}},
        FramingCase{"bytes before the first FEND cost the first record",
                    Concat({{0x11, 0x22, C0}, A, {C0, C0}, B, {C0}}),
                    {6}},
        FramingCase{"an empty record holds its FEND; the next record is lost",
                    Concat({{C0}, A, {C0, C0, C0}, B, {C0}}),
                    {4, 1}},
        FramingCase{"a file ending after an opening FEND", Bytes{C0}, {0}},
        FramingCase{"a record cut short by the end of the file", Concat({{C0}, A}), {3}},
        FramingCase{"a damaged stretch running to the end of the file", Bytes{0x11, 0x22}, {}},
        FramingCase{"a record longer than the buffer is counted in full",
                    Concat({{C0}, Repeat(0x11, 599), {C0}}),
                    {600}},
        FramingCase{"an empty file", Bytes{}, {}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(CaptureScanner, UndoesTransparency) {
    DecodingState state;
    RecordingSink sink;
    DecodeBytes({C0, 0x05, DB, DC, DB, DD, DC, DD, C0}, state, sink);
    // FESC TFEND -> 192, FESC TFESC -> 219, bare TFEND and TFESC stay as they are.
    EXPECT_EQ(state.FrameLength, 6);
    EXPECT_EQ(state.Frame(2), 192);
    EXPECT_EQ(state.Frame(3), 219);
    EXPECT_EQ(state.Frame(4), 220);
    EXPECT_EQ(state.Frame(5), 221);
    EXPECT_EQ(state.Frame(6), 192);
    EXPECT_FALSE(state.EscapePending);
}

TEST(CaptureScanner, EscapeFollowedByOtherByteLeavesItsPositionAndStaysPending) {
    DecodingState state;
    RecordingSink sink;
    DecodeBytes({C0, 0x07, 0x08, 0x09, C0}, state, sink);  // leaves 07 08 09 in the buffer
    // FESC takes position 2 without writing it; 0x41 lands at 3; the escape stays pending
    // and the TFEND of the next record writes 192 over that record's last position.
    DecodeBytes({C0, 0x01, DB, 0x41, C0, C0, 0x02, 0x03, DC, C0}, state, sink);
    ASSERT_EQ(sink.frameLog.size(), 3u);
    EXPECT_EQ(LoggedLength(sink.frameLog[1]), 4);
    EXPECT_EQ(LoggedLength(sink.frameLog[2]), 3);
    EXPECT_EQ(state.Frame(1), 0x02);
    EXPECT_EQ(state.Frame(2), 192);  // the TFEND's byte, over 0x03
    EXPECT_EQ(state.Frame(3), 192);  // the closing FEND
    EXPECT_FALSE(state.EscapePending);
}

TEST(CaptureScanner, EscapeConsumedAtPositionZeroStoresNothing) {
    DecodingState state;
    RecordingSink sink;
    DecodeBytes({C0, 0x01, DB, C0, C0, DC, 0x42, C0}, state, sink);
    ASSERT_EQ(sink.frameLog.size(), 2u);
    EXPECT_EQ(LoggedLength(sink.frameLog[1]), 2);
    EXPECT_EQ(state.Frame(1), 0x42);
}

TEST(CaptureScanner, DamagedStretchKeepsAPendingEscape) {
    DecodingState state;
    RecordingSink sink;
    // The pending escape survives the skipped 0x55 DC C0, and the TFEND of the last record
    // consumes it at position 0: that record holds only its FEND.
    DecodeBytes({C0, 0x01, DB, C0, 0x55, DC, C0, C0, DC, C0}, state, sink);
    ASSERT_EQ(sink.frameLog.size(), 2u);
    EXPECT_EQ(LoggedLength(sink.frameLog[1]), 1);
}

TEST(CaptureScanner, EscapeIsClearedAtTheStartOfEveryPass) {
    DecodingState state;
    RecordingSink sink;
    DecodeBytes({C0, 0x01, DB, C0}, state, sink);
    EXPECT_TRUE(state.EscapePending);
    DecodeBytes({C0, DC, C0}, state, sink);
    EXPECT_EQ(LoggedLength(sink.frameLog.back()), 2);
    EXPECT_EQ(state.Frame(1), 220);
}

TEST(CaptureScanner, LengthStopsAt32767AndEscapesLeaveItThere) {
    DecodingState state;
    RecordingSink sink;
    DecodeBytes(Concat({{C0}, Repeat(0x11, 40000), {DB, DC, 0x22}, {C0}, {C0, 0x33, C0}}), state,
                sink);
    ASSERT_EQ(sink.frameLog.size(), 2u);
    EXPECT_EQ(LoggedLength(sink.frameLog[0]), 32767);
    EXPECT_EQ(LoggedLength(sink.frameLog[1]), 2);  // read on up to its FEND
    EXPECT_EQ(state.Frame(512), 0x11);             // only 512 positions are stored
}

TEST(CaptureScanner, TheSinkHearsOfTheRecordsInOrder) {
    DecodingState state;
    RecordingSink sink;
    DecodeBytes(BeaconBuilder("ABC", 0, "DEF", 1).Record(), state, sink);
    const std::vector<std::string> expected = {"FrameLog ABC---DEF-1|  272",
                                               "BeaconLog DEF-1 | 272", "HexDump", "Stored 1"};
    EXPECT_EQ(sink.calls, expected);
}

TEST(CaptureScanner, FileThatCannotBeOpenedStillEndsThePass) {
    DecodingState state;
    state.BeaconCount = 4;  // left by an earlier file of the same command
    RecordingSink sink;
    DecodeOutcome outcome = DecodeCaptureFile("/nonexistent/keldar/none.kss", state, sink);
    EXPECT_FALSE(outcome.readCompletely);
    EXPECT_FALSE(outcome.error.empty());
    EXPECT_TRUE(sink.calls.empty());
    EXPECT_EQ(state.BeaconCount, 4);
}

TEST(CaptureScanner, DirectoryIsReportedAsUnreadable) {
    DecodingState state;
    RecordingSink sink;
    TempCapture capture(Bytes{});
    DecodeOutcome outcome = DecodeCaptureFile(capture.dir().string(), state, sink);
    EXPECT_FALSE(outcome.readCompletely);
    EXPECT_TRUE(sink.calls.empty());
}

TEST(CaptureScanner, RegularFilesOnlyRefusesWhatCouldKeepThePassWaiting) {
    TempCapture capture(BeaconBuilder().Record());
    const std::string fifo = (capture.dir() / "modem.fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening the pipe without a writer, or reading it, would wait for ever.
    const struct {
        std::string path;
        bool read;
    } cases[] = {{capture.path(), true},
                 {fifo, false},
                 {"/dev/zero", false},
                 {capture.dir().string(), false},
                 {"/nonexistent/keldar/none.kss", false}};
    for (const auto& c : cases) {
        DecodingState state;
        RecordingSink sink;
        DecodeOutcome outcome = DecodeCaptureFile(c.path, state, sink, {}, kCaptureBlockBytes,
                                                  CaptureFileKinds::RegularOnly);
        EXPECT_EQ(outcome.readCompletely, c.read) << c.path;
        EXPECT_EQ(outcome.error.empty(), c.read) << c.path;
        EXPECT_EQ(sink.frameLog.size(), c.read ? 1u : 0u) << c.path;
    }
}

// A question to the sink after every `checkBytes` bytes.
StopCheckSpacing Every(int checkBytes) {
    return {.checkBytes = checkBytes, .recordCost = 256};
}

TEST(CaptureScanner, AsksWhetherToStopWhereverThePassIs) {
    struct Case {
        const char* name;
        Bytes capture;
        int checks;
    };
    const Case cases[] = {
        {"a damaged stretch without a FEND", Repeat(0x11, 1 << 20), 64},
        {"a record without its FEND", Concat({{C0}, Repeat(0x11, (1 << 20) - 1)}), 64},
        {"a record with an escape pending throughout",
         Concat({{C0, DB}, Repeat(0x11, (1 << 20) - 2)}), 64},
        {"a damaged stretch, then records", Concat({Repeat(0x11, 40000), {C0}, Repeat(C0, 300)}),
         4},
        // A record's steps count as 256 bytes: 64 two-byte records use up one question's budget.
        {"many short records", Repeat(C0, 2 * 640), 10},
    };
    for (const Case& c : cases) {
        DecodingState state;
        RecordingSink sink;
        sink.kept = {};
        TempCapture capture(c.capture);
        DecodeCaptureFile(capture.path(), state, sink, Every(16384));
        EXPECT_EQ(sink.stopChecks, c.checks) << c.name;
    }
}

TEST(CaptureScanner, StopsAtOnceWhenTheSinkAsksTo) {
    DecodingState state;
    RecordingSink sink;
    sink.stopAtCheck = 1;
    const Bytes beacon = BeaconBuilder().Record();
    TempCapture capture(Concat({beacon, beacon}));
    // The first question comes right after the first beacon.
    DecodeOutcome outcome =
        DecodeCaptureFile(capture.path(), state, sink, Every(static_cast<int>(beacon.size())));
    EXPECT_TRUE(outcome.stopped);
    EXPECT_EQ(sink.frameLog.size(), 1u);
    EXPECT_EQ(sink.calls.back(), "StopCheck");  // nothing after it
    EXPECT_EQ(state.BeaconCount, 1);
}

}  // namespace
}  // namespace keldar::testing
