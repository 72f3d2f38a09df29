#include <gtest/gtest.h>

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
    int pumps;                 // one per record and per skipped stretch
};

class FramingTest : public ::testing::TestWithParam<FramingCase> {};

TEST_P(FramingTest, YieldsTheExpectedRecords) {
    const FramingCase& c = GetParam();
    DecodingState state;
    RecordingWindow window;
    DecodeBytes(c.capture, state, window);
    std::vector<int> lengths;
    for (const std::string& line : window.frameLog) {
        lengths.push_back(LoggedLength(line));
    }
    EXPECT_EQ(lengths, c.lengths) << c.name;
    EXPECT_EQ(window.pumps, c.pumps) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Captures, FramingTest,
    ::testing::Values(
        FramingCase{
            "each record with its own FENDs", Concat({{C0}, A, {C0, C0}, B, {C0}}), {4, 6}, 2},
        FramingCase{"a FEND shared by two records loses the second",
                    Concat({{C0}, A, {C0}, B, {C0}}),
                    {4},
                    2},
        FramingCase{"bytes before the first FEND cost the first record",
                    Concat({{0x11, 0x22, C0}, A, {C0, C0}, B, {C0}}),
                    {6},
                    3},
        FramingCase{"an empty record holds its FEND; the next record is lost",
                    Concat({{C0}, A, {C0, C0, C0}, B, {C0}}),
                    {4, 1},
                    3},
        FramingCase{"a file ending after an opening FEND", Bytes{C0}, {0}, 1},
        FramingCase{"a record cut short by the end of the file", Concat({{C0}, A}), {3}, 1},
        FramingCase{"a damaged stretch running to the end of the file", Bytes{0x11, 0x22}, {}, 1},
        FramingCase{"a record longer than the buffer is counted in full",
                    Concat({{C0}, Repeat(0x11, 599), {C0}}),
                    {600},
                    1},
        FramingCase{"an empty file", Bytes{}, {}, 0}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(CaptureScanner, UndoesTransparency) {
    DecodingState state;
    RecordingWindow window;
    DecodeBytes({C0, 0x05, DB, DC, DB, DD, DC, DD, C0}, state, window);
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
    RecordingWindow window;
    DecodeBytes({C0, 0x07, 0x08, 0x09, C0}, state, window);  // leaves 07 08 09 in the buffer
    // FESC takes position 2 without writing it; 0x41 lands at 3; the escape stays pending
    // and the TFEND of the next record writes 192 over that record's last position.
    DecodeBytes({C0, 0x01, DB, 0x41, C0, C0, 0x02, 0x03, DC, C0}, state, window);
    ASSERT_EQ(window.frameLog.size(), 3u);
    EXPECT_EQ(LoggedLength(window.frameLog[1]), 4);
    EXPECT_EQ(LoggedLength(window.frameLog[2]), 3);
    EXPECT_EQ(state.Frame(1), 0x02);
    EXPECT_EQ(state.Frame(2), 192);  // the TFEND's byte, over 0x03
    EXPECT_EQ(state.Frame(3), 192);  // the closing FEND
    EXPECT_FALSE(state.EscapePending);
}

TEST(CaptureScanner, EscapeConsumedAtPositionZeroStoresNothing) {
    DecodingState state;
    RecordingWindow window;
    DecodeBytes({C0, 0x01, DB, C0, C0, DC, 0x42, C0}, state, window);
    ASSERT_EQ(window.frameLog.size(), 2u);
    EXPECT_EQ(LoggedLength(window.frameLog[1]), 2);
    EXPECT_EQ(state.Frame(1), 0x42);
}

TEST(CaptureScanner, DamagedStretchKeepsAPendingEscape) {
    DecodingState state;
    RecordingWindow window;
    // The pending escape survives the skipped 0x55 DC C0, and the TFEND of the last record
    // consumes it at position 0: that record holds only its FEND.
    DecodeBytes({C0, 0x01, DB, C0, 0x55, DC, C0, C0, DC, C0}, state, window);
    ASSERT_EQ(window.frameLog.size(), 2u);
    EXPECT_EQ(LoggedLength(window.frameLog[1]), 1);
}

TEST(CaptureScanner, EscapeIsClearedAtTheStartOfEveryPass) {
    DecodingState state;
    RecordingWindow window;
    DecodeBytes({C0, 0x01, DB, C0}, state, window);
    EXPECT_TRUE(state.EscapePending);
    DecodeBytes({C0, DC, C0}, state, window);
    EXPECT_EQ(LoggedLength(window.frameLog.back()), 2);
    EXPECT_EQ(state.Frame(1), 220);
}

TEST(CaptureScanner, LengthStopsAt32767AndEscapesLeaveItThere) {
    DecodingState state;
    RecordingWindow window;
    DecodeBytes(Concat({{C0}, Repeat(0x11, 40000), {DB, DC, 0x22}, {C0}, {C0, 0x33, C0}}), state,
                window);
    ASSERT_EQ(window.frameLog.size(), 2u);
    EXPECT_EQ(LoggedLength(window.frameLog[0]), 32767);
    EXPECT_EQ(LoggedLength(window.frameLog[1]), 2);  // read on up to its FEND
    EXPECT_EQ(state.Frame(512), 0x11);               // only 512 positions are stored
}

TEST(CaptureScanner, ThePassOperationsFollowTheRecordsInOrder) {
    DecodingState state;
    RecordingWindow window;
    DecodeBytes(BeaconBuilder("ABC", 0, "DEF", 1).Record(), state, window);
    const std::vector<std::string> expected = {"ClearValueBoxes",
                                               "Busy on",
                                               "FrameLog ABC---DEF-1|  272",
                                               "BeaconLog DEF-1 | 272",
                                               "HexDump",
                                               "Pump",
                                               "Busy off"};
    EXPECT_EQ(window.calls, expected);
}

TEST(CaptureScanner, FileThatCannotBeOpenedStillEndsThePass) {
    DecodingState state;
    state.BeaconCount = 4;  // left by an earlier file of the same command
    RecordingWindow window;
    DecodeOutcome outcome = DecodeCaptureFile("/nonexistent/keldar/none.kss", state, window);
    EXPECT_FALSE(outcome.readCompletely);
    EXPECT_FALSE(outcome.error.empty());
    const std::vector<std::string> expected = {"ClearValueBoxes", "Busy on", "Busy off"};
    EXPECT_EQ(window.calls, expected);
    EXPECT_EQ(state.BeaconCount, 4);
}

TEST(CaptureScanner, DirectoryIsReportedAsUnreadable) {
    DecodingState state;
    RecordingWindow window;
    TempCapture capture(Bytes{});
    DecodeOutcome outcome = DecodeCaptureFile(capture.dir().string(), state, window);
    EXPECT_FALSE(outcome.readCompletely);
    EXPECT_TRUE(window.frameLog.empty());
    EXPECT_EQ(window.calls.back(), "Busy off");
}

TEST(CaptureScanner, StopsAtOnceWhenTheWindowAsksTo) {
    DecodingState state;
    RecordingWindow window;
    window.stopAfterPumps = 1;
    Bytes capture = Concat({BeaconBuilder().Record(), BeaconBuilder().Record()});
    DecodeOutcome outcome = DecodeBytes(capture, state, window);
    EXPECT_TRUE(outcome.stopped);
    EXPECT_EQ(window.frameLog.size(), 1u);
    EXPECT_EQ(window.calls.back(), "Pump");  // no closing steps
}

}  // namespace
}  // namespace keldar::testing
