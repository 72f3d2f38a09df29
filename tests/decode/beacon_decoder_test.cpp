// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>

#include "beacon_decoder.h"
#include "decode_fixture.h"
#include "little_endian.h"

namespace keldar::testing {
namespace {

// Positions are 1-based. The 16-bit reads at 1, 3 and 5 see 0xFFFF, 0x8000 and 0x1900, and the
// 32-bit read at 1 sees 0x8000FFFF.
TEST(FieldReaders, LittleEndianWithSignOnlyInTheTopByte) {
    FrameBuffer frame;
    frame.Store(1, 0xFF);
    frame.Store(2, 0xFF);
    frame.Store(3, 0x00);
    frame.Store(4, 0x80);
    frame.Store(5, 0x00);
    frame.Store(6, 0x19);
    EXPECT_EQ(ReadU16(frame, 1), 65535);
    EXPECT_EQ(ReadS16(frame, 1), -1);
    EXPECT_EQ(ReadS16(frame, 3), -32768);
    EXPECT_EQ(ReadS16(frame, 5), 6400);
    EXPECT_EQ(ReadU32(frame, 1), 0x8000FFFFu);
    const std::uint8_t bytes[] = {0x01, 0x00, 0x00, 0x80};
    // The last argument selects unsigned. 0x80000001 is 2147483649 unsigned and 2147483649 − 2^32
    // = −2147483647 signed.
    EXPECT_EQ(ReadLittleEndian(bytes, 1, 4, true), 2147483649.0);
    EXPECT_EQ(ReadLittleEndian(bytes, 1, 4, false), -2147483647.0);
}

// The integer readers must equal ReadLittleEndian's double result for all 65536 two-byte values,
// signed and unsigned.
TEST(FieldReaders, AgreeWithTheDoubleAccumulation) {
    FrameBuffer frame;
    for (int value = 0; value < 65536; ++value) {
        const std::uint8_t bytes[] = {static_cast<std::uint8_t>(value),
                                      static_cast<std::uint8_t>(value >> 8)};
        frame.Store(1, bytes[0]);
        frame.Store(2, bytes[1]);
        ASSERT_EQ(ReadU16(frame, 1), ReadLittleEndian(bytes, 1, 2, true)) << value;
        ASSERT_EQ(ReadS16(frame, 1), ReadLittleEndian(bytes, 1, 2, false)) << value;
    }
    // Every byte value in every place of the 32-bit count.
    for (int place = 0; place < 4; ++place) {
        for (int b = 0; b < 256; ++b) {
            // Only one place changes per step while the others keep a fixed pattern, so a fault
            // tied to one byte's place shows up.
            std::uint8_t bytes[] = {0x5A, 0xA5, 0x0F, 0xF0};
            bytes[place] = static_cast<std::uint8_t>(b);
            for (int i = 0; i < 4; ++i) {
                frame.Store(i + 1, bytes[i]);
            }
            ASSERT_EQ(ReadU32(frame, 1), ReadLittleEndian(bytes, 1, 4, true)) << place << b;
        }
    }
}

// One decoded value: `bytes` are written into a default beacon from `position` on, and `expected`
// is the exact double at `index` of the table's first entry.
struct ValueCase {
    const char* name;
    int position;
    Bytes bytes;
    int index;
    double expected;
};

class BeaconValueTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(BeaconValueTest, DecodesBitExactly) {
    const ValueCase& c = GetParam();
    BeaconBuilder beacon;
    // Bytes go to consecutive positions from c.position; the rest of the beacon keeps the
    // builder's defaults.
    for (std::size_t i = 0; i < c.bytes.size(); ++i) {
        beacon.Byte(c.position + static_cast<int>(i), c.bytes[i]);
    }
    DecodingState state;
    RecordingSink sink;
    DecodeBytes(beacon.Record(), state, sink);
    // Exactly one beacon must be decoded, so table entry 1 is the one checked.
    ASSERT_EQ(state.BeaconCount, 1);
    // Exact comparison: the values must match to the last bit.
    EXPECT_EQ(state.Table.At(1).Value(c.index), c.expected) << c.name;
}

// Where the order of evaluation matters, the expected values are the left-to-right results
// (r * 163.8 / 327.68 is not r * (163.8 / 327.68), r / 10000 * 3 is not r * 3 / 10000).
INSTANTIATE_TEST_SUITE_P(
    Layout, BeaconValueTest,
    ::testing::Values(
        ValueCase{"commands", 34, {0x34, 0x12}, 1, 0x1234},
        ValueCase{"board temperature", 104, {0x00, 0x19}, 2, 25},
        ValueCase{"negative temperature", 140, {0x00, 0xFF}, 3, -1},
        ValueCase{"motherboard", 142, {0x80, 0x00}, 4, 0.5},
        ValueCase{"EPS board", 146, {0x00, 0x80}, 5, -128},
        ValueCase{"battery voltage", 150, {0x3C, 0x64}, 6, 4},
        ValueCase{"panel current", 154, {7, 0}, 7, 3.4991455078125004},
        ValueCase{"panel voltage", 156, {0x00, 0x40}, 8, 16.38},
        ValueCase{"+X current", 158, {14, 0}, 9, 6.9982910156250009},
        ValueCase{"+X voltage", 160, {0xFF, 0xFF}, 10, 65535 * 32.76 / 32768},
        ValueCase{"+Y current", 162, {0xFF, 0xFF}, 11, 65535 * 163.8 / 327.68},
        ValueCase{"+Y voltage", 164, {1, 0}, 12, 32.76 / 32768},
        ValueCase{"panel temperature", 178, {0xE8, 0x03}, 13, -41.599999999999994},
        ValueCase{"+X temperature", 180, {0, 0}, 14, -216},
        ValueCase{"+Y temperature", 182, {0x01, 0x00}, 15, 0.1744 - 216},
        ValueCase{"charge current", 186, {100, 0}, 16, 100 * 3.5568 - 61.6},
        ValueCase{"discharge current", 190, {0, 0}, 17, -61.6},
        ValueCase{"battery temperature", 192, {0xFF, 0xFF}, 18, -0.18766 - 250.2},
        ValueCase{"photometer one", 210, {1, 0, 0, 0}, 19, 1},
        ValueCase{"photometer top byte", 210, {0, 0, 0, 1}, 19, 16777216},
        ValueCase{"photometer beyond 2^31", 210, {0xFF, 0xFF, 0xFF, 0xFF}, 19, 4294967295.0},
        ValueCase{"sun x", 222, {0xF0, 0xD8}, 20, -3},
        ValueCase{"sun y", 224, {1, 0}, 21, 0.00030000000000000003},
        ValueCase{"flight model bit 4", 69, {0x1E}, 22, 1},
        ValueCase{"flight model bits 1-3", 69, {0x0E}, 22, 0},
        ValueCase{"flight model bit 5 masked", 69, {0x20}, 22, 0},
        ValueCase{"mode", 30, {0x0C}, 23, 4}, ValueCase{"eclipse", 30, {0x0C}, 25, 1},
        ValueCase{"mode 7", 30, {0x0F}, 23, 7}, ValueCase{"pointing", 31, {0xFF}, 24, 1},
        ValueCase{"X123", 106, {0x06}, 26, 1}, ValueCase{"SPS", 106, {0x06}, 27, 1},
        ValueCase{"SPS clear", 106, {0x02}, 27, 0}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(BeaconRule, OnlyComplete272PositionDataRecords) {
    struct Case {
        const char* name;
        Bytes capture;
        bool beacon;
    };
    // The content has 271 bytes; with its closing FEND the record fills the 272 positions a beacon
    // needs.
    Bytes content = BeaconBuilder().Content();
    Bytes longer = content;
    longer.push_back(0x00);
    Bytes shorter(content.begin(), content.end() - 1);
    Bytes timestamp = content;
    // Command byte 9 marks a timestamp record, which is not a beacon even at 272 positions.
    timestamp[0] = 9;
    Bytes otherCommand = content;
    otherCommand[0] = 0x20;
    // Without its closing FEND the record ends with the file. Adding one byte brings it to 272
    // content positions, and it is still no beacon.
    Bytes cutShort = KissRecord(content);
    cutShort.pop_back();
    Bytes cutShortFull = Concat({cutShort, {0x00}});  // 272 content bytes, no FEND
    const Case cases[] = {
        {"beacon", KissRecord(content), true},
        {"any command byte but 9", KissRecord(otherCommand), true},
        {"273 positions", KissRecord(longer), false},
        {"271 positions", KissRecord(shorter), false},
        {"timestamp record of 272 positions", KissRecord(timestamp), false},
        {"271 content bytes without FEND", cutShort, false},
        {"272 content bytes without FEND", cutShortFull, false},
    };
    for (const Case& c : cases) {
        DecodingState state;
        RecordingSink sink;
        DecodeBytes(c.capture, state, sink);
        EXPECT_EQ(state.BeaconCount, c.beacon ? 1 : 0) << c.name;
        EXPECT_EQ(sink.beaconLog.size(), c.beacon ? 1u : 0u) << c.name;
        // Every case logs exactly one frame, including those cut short by the file's end.
        EXPECT_EQ(sink.frameLog.size(), 1u) << c.name;
    }
}

TEST(BeaconRule, UnwrittenFirstPositionKeepsTheEarlierRecordsByte) {
    // A FESC at position 1 leaves it unwritten: the byte an earlier record left there decides.
    Bytes content = BeaconBuilder().Content();
    // The escape at position 1 keeps the record at 272 positions while position 1 itself goes
    // unwritten.
    Bytes escapedFirst = Concat({{0xC0, 0xDB}, Bytes(content.begin() + 1, content.end()), {0xC0}});
    for (std::uint8_t earlier : {std::uint8_t{9}, std::uint8_t{0}}) {
        DecodingState state;
        RecordingSink sink;
        // The earlier two-byte record leaves `earlier` at position 1. A 9 makes the later record
        // read as a timestamp record, while 0 lets it count as a beacon.
        DecodeBytes(KissRecord(Bytes{earlier, 0x41}), state, sink);
        DecodeBytes(escapedFirst, state, sink);
        EXPECT_EQ(state.BeaconCount, earlier == 9 ? 0 : 1);
    }
}

TEST(BeaconTable, NewCommandOverwritesFromEntryOneAndKeepsTheRest) {
    DecodingState state;
    RecordingSink sink;
    Bytes three;
    for (std::uint16_t n = 1; n <= 3; ++n) {
        Append(three, BeaconBuilder().U16(34, n).Record());
    }
    DecodeBytes(three, state, sink);
    // StartOpenCommand restarts the count, so the next beacon goes to entry 1 and the count is 1.
    // Entries 2 and 3 keep the earlier beacons' values.
    StartOpenCommand(state);
    DecodeBytes(BeaconBuilder().U16(34, 70).Record(), state, sink);
    EXPECT_EQ(state.BeaconCount, 1);
    EXPECT_EQ(state.Table.At(1).Value(1), 70);
    EXPECT_EQ(state.Table.At(2).Value(1), 2);
    EXPECT_EQ(state.Table.At(3).Value(1), 3);
    EXPECT_EQ(state.Table.At(0).Value(1), 0);  // outside the table: an empty record
    // An index past 32767 also reads as an empty record.
    EXPECT_EQ(state.Table.At(40000).Value(1), 0);
}

TEST(BeaconTable, CountStopsAt32767AndLaterBeaconsAreOnlyLogged) {
    Bytes capture;
    // Two beacons more than the table holds, each with its own command count.
    for (int n = 1; n <= 32769; ++n) {
        Append(capture, BeaconBuilder().U16(34, static_cast<std::uint16_t>(n)).Record());
    }
    DecodingState state;
    RecordingSink sink;
    DecodeBytes(capture, state, sink);
    // The count stops at 32767. The two extra beacons are still logged and dumped but not stored.
    EXPECT_EQ(state.BeaconCount, 32767);
    EXPECT_EQ(sink.beaconLog.size(), 32769u);
    EXPECT_EQ(sink.hexDump.size(), 32769u * 818);
    // Entry 32767 holds beacon 32767, and the extras did not overwrite entry 1.
    EXPECT_EQ(state.Table.At(32767).Value(1), 32767);
    EXPECT_EQ(state.Table.At(1).Value(1), 1);
    ASSERT_EQ(sink.stored.size(), 32767u);  // the sink hears of every entry stored, no more
    EXPECT_EQ(sink.stored.back(), 32767);
}

}  // namespace
}  // namespace keldar::testing
