// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "byte_helpers.h"
#include "decode_fixture.h"
#include "frame_annotation.h"
#include "timestamp_record.h"

namespace keldar::testing {
namespace {

// HexByte gives two upper-case, zero-padded hex digits (10 gives "0A"). ShiftRightOne and
// ShiftRight must match the built-in >> on all 256 byte values, and a shift of 0 leaves the byte
// unchanged.
TEST(ByteHelpers, HexByteAndShifts) {
    const std::pair<int, const char*> hex[] = {{0, "00"},  {10, "0A"},  {15, "0F"},
                                               {16, "10"}, {192, "C0"}, {255, "FF"}};
    for (auto [b, text] : hex) {
        EXPECT_EQ(HexByte(static_cast<std::uint8_t>(b)), text) << b;
    }
    for (int b = 0; b < 256; ++b) {
        auto byte = static_cast<std::uint8_t>(b);
        ASSERT_EQ(ShiftRightOne(byte), b >> 1) << b;
        ASSERT_EQ(ShiftRight(byte, 4), b >> 4) << b;
    }
    EXPECT_EQ(ShiftRight(0xAB, 0), 0xAB);
}

// Stores the bytes from position 2 onward, which is the position AddressText is asked to read from
// below.
FrameBuffer FrameWith(std::initializer_list<std::uint8_t> fromPosition2) {
    FrameBuffer frame;
    int p = 2;
    for (std::uint8_t b : fromPosition2) {
        frame.Store(p++, b);
    }
    return frame;
}

TEST(AddressText, DecodesCallAndSsid) {
    struct Case {
        std::initializer_list<std::uint8_t> bytes;  // six characters and the SSID byte
        std::string expected;
    };
    // Each character byte is shifted right one bit, so 0x82 gives 'A'. Leading and trailing blanks
    // are dropped, inner ones stay. The SSID is (byte >> 1) & 0x0F, added as "-n" only when it is
    // not zero: 0x62 gives 1, 0x7E gives 15, and 0xE1 gives 0, so no suffix.
    const Case cases[] = {
        {{0x82, 0x84, 0x86, 0x40, 0x40, 0x40, 0x60}, "ABC"},
        {{0x82, 0x84, 0x86, 0x40, 0x40, 0x40, 0x62}, "ABC-1"},
        {{0x82, 0x84, 0x86, 0x40, 0x40, 0x40, 0x7E}, "ABC-15"},
        {{0x82, 0x84, 0x86, 0x40, 0x40, 0x40, 0xE1}, "ABC"},    // only bits 1 to 4 count
        {{0x83, 0x85, 0x87, 0x41, 0x41, 0x41, 0x60}, "ABC"},    // bit 0 is dropped
        {{0x40, 0x82, 0x84, 0x86, 0x40, 0x88, 0x60}, "ABC D"},  // inner blank stays
        {{0x40, 0x00, 0x82, 0x40, 0x40, 0x40, 0x60}, std::string("\0A", 2)},  // NUL is no blank
        {{0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x64}, "-2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AddressText(FrameWith(c.bytes), 2), c.expected);
    }
}

TEST(AddressText, ControlAndHighCharactersAreKept) {
    // Shifting filters nothing: 0x12 becomes a tab (0x09) and 0xFE becomes 0x7F, and both stay in
    // the text.
    FrameBuffer frame = FrameWith({0x82, 0x12, 0xFE, 0x40, 0x40, 0x40, 0x60});
    EXPECT_EQ(AddressText(frame, 2), std::string("A\x09\x7F"));
}

// A frame log line is the first call, "---", the second call, "|  " and the length. A beacon log
// line is the call, " | " and the length. Empty calls keep the separators.
TEST(LogLines, ComposeAsShown) {
    EXPECT_EQ(FrameLogLine("ABC", "DEF-1", 272), "ABC---DEF-1|  272");
    EXPECT_EQ(BeaconLogLine("DEF-1", 272), "DEF-1 | 272");
    EXPECT_EQ(FrameLogLine("", "", 0), "---|  0");
}

// Two FENDs at the start give a record logged as length 1. Its address positions hold zero, which
// shifts to NUL, and NUL is no blank, so each address shows all six characters.
TEST(LogLines, OneByteRecordAtStartShowsSixNulsPerAddress) {
    DecodingState state;
    RecordingSink sink;
    DecodeBytes({0xC0, 0xC0}, state, sink);
    const std::string nuls(6, '\0');
    ASSERT_EQ(sink.frameLog.size(), 1u);
    EXPECT_EQ(sink.frameLog[0], nuls + "---" + nuls + "|  1");
}

// A beacon fills 272 positions, so its dump is 272 × 3 = 816 characters plus "\r\n", ending with
// 00 and the closing C0. HexLine stops at 512 positions (600 asked gives 1536 characters), and 0
// positions give an empty string.
TEST(HexLine, ThreeCharactersPerPositionUpTo512) {
    DecodingState state;
    RecordingSink sink;
    DecodeBytes(BeaconBuilder().Record(), state, sink);
    EXPECT_EQ(sink.hexDump.size(), 816u + 2);
    EXPECT_EQ(sink.hexDump.substr(0, 9), "00 96 8A ");
    EXPECT_EQ(sink.hexDump.substr(810), "00 C0 \r\n");
    FrameBuffer frame;
    EXPECT_EQ(HexLine(frame, 600).size(), 512u * 3);
    EXPECT_EQ(HexLine(frame, 0), "");
}

// A text timestamp record followed by one beacon gives two frame log lines and one beacon log
// line. Only the beacon reaches the hex dump (816 + 2 = 818).
TEST(LogLines, OnlyTheLogsTheSinkKeepsAreWritten) {
    const Bytes capture = Concat({KissRecord(TextTimestampContent("2024-05-17 12:34:56.789 UTC")),
                                  BeaconBuilder("ABC", 0, "DEF", 1).Record()});
    struct Case {
        KeptLogs kept;
        std::size_t frameLines, beaconLines, hexBytes;
    };
    const Case cases[] = {{{}, 0, 0, 0},
                          {{.beaconLog = true}, 0, 1, 0},
                          {{.frameLog = true, .hexDump = true}, 2, 0, 818}};
    for (const Case& c : cases) {
        DecodingState state;
        RecordingSink sink;
        sink.kept = c.kept;
        DecodeBytes(capture, state, sink);
        EXPECT_EQ(sink.frameLog.size(), c.frameLines);
        EXPECT_EQ(sink.beaconLog.size(), c.beaconLines);
        EXPECT_EQ(sink.hexDump.size(), c.hexBytes);
        if (c.beaconLines == 1) {
            EXPECT_EQ(sink.beaconLog[0], "DEF-1 | 272");  // its source without a frame log
        }
        // The beacon and its timestamp are stored whatever the sink keeps.
        EXPECT_EQ(state.BeaconCount, 1);
        EXPECT_EQ(state.Table.At(1).Timestamp, "\t2024-05-17 12:34:56.789 UTC");
    }
}

// The stored timestamp is a tab followed by the record's 27 characters, 28 in all, and the beacon
// after it copies it into its table slot.
TEST(Timestamp, TextRecordGivesTabAndTwentySevenCharacters) {
    DecodingState state;
    RecordingSink sink;
    Bytes capture = Concat({KissRecord(TextTimestampContent("2024-05-17 12:34:56.789 UTC")),
                            BeaconBuilder().Record()});
    DecodeBytes(capture, state, sink);
    EXPECT_EQ(state.CurrentTimestamp, "\t2024-05-17 12:34:56.789 UTC");
    EXPECT_EQ(state.Table.At(1).Timestamp, "\t2024-05-17 12:34:56.789 UTC");
    EXPECT_EQ(sink.frameLog.size(), 2u);
}

// The new text overwrites the old timestamp instead of replacing it. Positions 1 to 5 take
// "12:34", position 6 takes the record's closing FEND (0xC0), and positions 7 to 27 keep the first
// record's text.
TEST(Timestamp, ShortRecordTakesItsFendAndOlderBytes) {
    DecodingState state;
    RecordingSink sink;
    DecodeBytes(KissRecord(TextTimestampContent("2024-05-17 12:34:56.789 UTC")), state, sink);
    DecodeBytes(KissRecord(TextTimestampContent("12:34")), state, sink);
    std::string expected =
        "\t12:34\xC0"
        "5-17 12:34:56.789 UTC";
    EXPECT_EQ(state.CurrentTimestamp, expected);
    EXPECT_EQ(state.CurrentTimestamp.size(), 28u);
}

// Text beyond 27 characters is dropped, and a record this long is not taken for a beacon.
TEST(Timestamp, LongRecordIsCutAt28AndIsNoBeacon) {
    DecodingState state;
    RecordingSink sink;
    Bytes content = TextTimestampContent(std::string(270, 'x'));
    DecodeBytes(KissRecord(content), state, sink);
    EXPECT_EQ(state.CurrentTimestamp, std::string("\t") + std::string(27, 'x'));
    EXPECT_EQ(state.BeaconCount, 0);
    EXPECT_TRUE(sink.beaconLog.empty());
}

TEST(Timestamp, LatestRecordWinsAndOutlivesFiles) {
    DecodingState state;
    RecordingSink sink;
    DecodeBytes(BeaconBuilder().Record(), state, sink);
    DecodeBytes(Concat({KissRecord(TextTimestampContent("first")),
                        KissRecord(TextTimestampContent("2024-05-17 12:00:00.000 UTC"))}),
                state, sink);
    // After StartOpenCommand the next beacon is read from slot 1 and carries the later of the two
    // timestamps, which outlasts both the file's end and this call.
    StartOpenCommand(state);
    DecodeBytes(BeaconBuilder().Record(), state, sink);
    EXPECT_EQ(state.Table.At(1).Timestamp, "\t2024-05-17 12:00:00.000 UTC");
}

// gr-satellites writes C0 09 <8 bytes of big-endian milliseconds since 1970> C0.
TEST(Timestamp, BinaryMillisecondsBecomeUtcText) {
    struct Case {
        Bytes capture;
        std::string expected;
    };
    // The second capture writes two bytes as KISS escapes (DB DD for DB, DB DC for C0), which are
    // undone before the milliseconds are read.
    const Case cases[] = {
        {{0xC0, 0x09, 0x00, 0x00, 0x01, 0x8F, 0x86, 0x6C, 0x60, 0xBD, 0xC0},
         "\t2024-05-17 12:00:00.701 UTC"},
        {{0xC0, 0x09, 0x00, 0x00, 0x01, 0x8F, 0xDB, 0xDD, 0xDB, 0xDC, 0x18, 0xC8, 0xC0},
         "\t2024-06-03 01:39:10.664 UTC"},
        {KissRecord(BinaryTimestampContent(0)), "\t1970-01-01 00:00:00.000 UTC"},
        {KissRecord(BinaryTimestampContent(253402300799999)), "\t9999-12-31 23:59:59.999 UTC"},
    };
    for (const Case& c : cases) {
        DecodingState state;
        RecordingSink sink;
        DecodeBytes(Concat({c.capture, BeaconBuilder().Record()}), state, sink);
        EXPECT_EQ(state.Table.At(1).Timestamp, c.expected);
        EXPECT_EQ(state.Table.At(1).Timestamp.substr(12, 5), c.expected.substr(12, 5));
        ASSERT_EQ(sink.frameLog.size(), 2u);
        // The timestamp record counts ten positions whether or not escapes were used: the command
        // byte, eight data bytes and the closing FEND.
        EXPECT_EQ(LoggedLength(sink.frameLog[0]), 10);
        EXPECT_EQ(state.BeaconCount, 1);
    }
}

// A lone FEND at the end of the file adds a record of length 0. That record is logged but keeps
// the timestamp for the next file's beacon.
TEST(Timestamp, FendAtTheEndOfAFileKeepsTheTimestampBeforeIt) {
    const Bytes binary = {0xC0, 0x09, 0x00, 0x00, 0x01, 0x8F, 0x86, 0x6C, 0x60, 0xBD, 0xC0};
    const Bytes text = KissRecord(TextTimestampContent("2024-05-17 12:00:00.000 UTC"));
    for (const Bytes& timestamp : {binary, text}) {
        DecodingState state;
        RecordingSink sink;
        DecodeBytes(Concat({timestamp, {0xC0}}), state, sink);
        const std::string before = state.CurrentTimestamp;
        DecodeBytes(BeaconBuilder().Record(), state, sink);
        EXPECT_EQ(state.Table.At(1).Timestamp, before);
        EXPECT_EQ(before.substr(0, 20), "\t2024-05-17 12:00:00");
        EXPECT_EQ(LoggedLength(sink.frameLog[1]), 0);  // still logged
    }
}

// Each capture falls short of the binary form in one way: text in the ten positions, no closing
// FEND, an eleventh position, or a time past year 9999. Each then keeps the raw positions after
// the tab, and a fresh state's NULs fill the rest of the 28.
TEST(Timestamp, RecordsNotInTheBinaryFormKeepTheTextRule) {
    struct Case {
        const char* name;
        Bytes capture;
        std::string expected;
    };
    const std::string tail(18, '\0');
    const Case cases[] = {
        {"ten positions of text",
         {0xC0, 0x09, '1', '2', ':', '3', '4', ':', '5', '6', 0xC0},
         "\t12:34:56\xC0" + tail},
        {"ten positions cut short by the end of the file",
         {0xC0, 0x09, 0x00, 0x00, 0x01, 0x8F, 0x86, 0x6C, 0x60, 0xBD, 0x01},
         std::string("\t\0\0\x01\x8F\x86\x6C\x60\xBD\x01", 10) + tail},
        {"eleven positions",
         {0xC0, 0x09, 0, 0, 0x01, 0x8F, 0x86, 0x6C, 0x60, 0xBD, 0x07, 0xC0},
         std::string("\t\0\0\x01\x8F\x86\x6C\x60\xBD\x07\xC0", 11) + std::string(17, '\0')},
        {"year 10000",
         {0xC0, 0x09, 0x00, 0x00, 0xE6, 0x77, 0xD2, 0x1F, 0xDC, 0x00, 0xC0},
         std::string("\t\0\0\xE6\x77\xD2\x1F\xDC\0\xC0", 10) + tail},
    };
    for (const Case& c : cases) {
        DecodingState state;
        RecordingSink sink;
        DecodeBytes(c.capture, state, sink);
        EXPECT_EQ(state.CurrentTimestamp, c.expected) << c.name;
    }
}

// The leap day of 2000, a year divisible by 400, and the last millisecond of year 9999 test the
// calendar arithmetic.
TEST(Timestamp, UtcTextIsProlepticGregorian) {
    EXPECT_EQ(UtcTimestampText(951782400000), "2000-02-29 00:00:00.000 UTC");
    EXPECT_EQ(UtcTimestampText(1715949296789), "2024-05-17 12:34:56.789 UTC");
    EXPECT_EQ(UtcTimestampText(0), "1970-01-01 00:00:00.000 UTC");
    EXPECT_EQ(UtcTimestampText(253402300799999), "9999-12-31 23:59:59.999 UTC");
    EXPECT_EQ(UtcTimestampText(1000), "1970-01-01 00:00:01.000 UTC");
}

}  // namespace
}  // namespace keldar::testing
