// SPDX-License-Identifier: GPL-3.0-or-later
#include "kiss_deframer.h"

#include <gtest/gtest.h>

#include "capture_builder.h"

namespace keldar::testing {
namespace {

// Feeds the pieces one after another to a single deframer and copies each record's content into a
// Bytes as the callback receives it, so records split across pieces come out whole.
std::vector<Bytes> Deframe(std::span<const std::vector<std::uint8_t>> pieces) {
    std::vector<Bytes> records;
    KissDeframer deframer([&](std::span<const std::uint8_t> content) {
        records.emplace_back(content.begin(), content.end());
    });
    for (const auto& piece : pieces) {
        deframer.Feed(piece);
    }
    return records;
}

// Treats the whole stream as one piece.
std::vector<Bytes> Deframe(const Bytes& stream) {
    return Deframe(std::vector<Bytes>{stream});
}

TEST(KissDeframer, LiveStreamRules) {
    struct Case {
        const char* what;
        Bytes stream;
        std::vector<Bytes> records;
    };
    // 0xC0 is FEND and 0xDB is FESC; after FESC, 0xDC stands for FEND and 0xDD for FESC, so in
    // "escapes" DB DC becomes C0 and DB DD becomes DB, while a bare DC and DD stay unchanged.
    const std::vector<Case> cases = {
        {"own FENDs", {0xC0, 0x00, 1, 2, 0xC0, 0xC0, 0x10, 3, 0xC0}, {{0x00, 1, 2}, {0x10, 3}}},
        {"shared FEND keeps both", {0xC0, 0x00, 1, 0xC0, 0x00, 2, 0xC0}, {{0x00, 1}, {0x00, 2}}},
        {"empty records ignored", {0xC0, 0xC0, 0xC0, 0x00, 1, 0xC0, 0xC0, 0xC0}, {{0x00, 1}}},
        {"escapes",
         {0xC0, 0x00, 0xDB, 0xDC, 0xDB, 0xDD, 0xDC, 0xDD, 0xC0},
         {{0x00, 0xC0, 0xDB, 0xDC, 0xDD}}},
        {"escape then other byte keeps the byte", {0xC0, 0x00, 0xDB, 0x41, 0xC0}, {{0x00, 0x41}}},
        {"escape pending at FEND does not carry over",
         {0xC0, 0x00, 0xDB, 0xC0, 0xDC, 0xC0},
         {{0x00}, {0xDC}}},
        {"noise before the first FEND", {'x', 'y', 0xDB, 0xC0, 0x00, 7, 0xC0}, {{0x00, 7}}},
        {"unfinished record is not delivered", {0xC0, 0x00, 1, 2}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Deframe(c.stream), c.records) << c.what;
    }
}

// Builds one stream with leading noise, a shared FEND, empty records and values that need
// escaping, then checks that any split into two pieces, and a split into single bytes, yields the
// same four records.
TEST(KissDeframer, SameRecordsWhereverTheStreamIsSplit) {
    Bytes stream = {'n', 'o', 'i', 's', 'e'};
    Append(stream, KissRecord(TextTimestampContent("2024-05-17 12:34:56.789 UTC")));
    // The value 0xC0DB puts both a FEND and a FESC byte inside the beacon, so its record needs
    // both escapes.
    Append(stream, BeaconBuilder().U16(34, 0xC0DB).Record());
    // Dropping the beacon's closing FEND makes the next record's opening FEND end the beacon.
    stream.pop_back();  // the next record shares this FEND
    Append(stream, KissRecord(Bytes{0x20, 0xC0, 0xDB, 1}));
    // Two more FENDs in a row make empty records, which the deframer must skip.
    Append(stream, Bytes{0xC0, 0xC0});
    Append(stream, KissRecord(BinaryTimestampContent(1715947200701)));
    const std::vector<Bytes> whole = Deframe(stream);
    // The four records are the text timestamp, the beacon, the 0x20 record and the binary
    // timestamp.
    ASSERT_EQ(whole.size(), 4u);
    EXPECT_EQ(whole[1], BeaconBuilder().U16(34, 0xC0DB).Content());
    EXPECT_EQ(whole[2], (Bytes{0x20, 0xC0, 0xDB, 1}));

    // split runs from 0 up to the full size, so an empty first or last piece is tried too.
    for (std::size_t split = 0; split <= stream.size(); ++split) {
        std::vector<Bytes> pieces = {Bytes(stream.begin(), stream.begin() + split),
                                     Bytes(stream.begin() + split, stream.end())};
        EXPECT_EQ(Deframe(pieces), whole) << "split at " << split;
    }
    std::vector<Bytes> singleBytes;
    for (std::uint8_t b : stream) {
        singleBytes.push_back({b});
    }
    EXPECT_EQ(Deframe(singleBytes), whole);
}

TEST(KissDeframer, OversizedRecordIsDroppedUpToTheNextFend) {
    std::vector<Bytes> records;
    KissDeframer deframer([&](std::span<const std::uint8_t> content) {
        records.emplace_back(content.begin(), content.end());
    });
    deframer.Feed(Bytes{0xC0});
    Bytes block(4096, 0x55);
    // Each loop adds 4096 bytes while the count so far is at most kMaxRecordBytes, so the record
    // passes the limit by up to one block before any FEND ends it.
    for (std::size_t fed = 0; fed <= KissDeframer::kMaxRecordBytes; fed += block.size()) {
        deframer.Feed(block);
    }
    // The first FEND here ends the oversized record, which is counted once and not delivered; the
    // record after it comes through as usual.
    deframer.Feed(Bytes{0xC0, 0x00, 9, 0xC0});
    EXPECT_EQ(records, std::vector<Bytes>{(Bytes{0x00, 9})});
    EXPECT_EQ(deframer.OversizedRecords(), 1u);
}

TEST(KissDeframer, ResetDropsTheRecordInProgress) {
    std::vector<Bytes> records;
    KissDeframer deframer([&](std::span<const std::uint8_t> content) {
        records.emplace_back(content.begin(), content.end());
    });
    deframer.Feed(Bytes{0xC0, 0x00, 1, 2});
    // Without Reset, the bytes 3 and 4 would join 0x00 1 2 and the following FEND would end that
    // record; the expectation holds only if the half record is dropped.
    deframer.Reset();
    // After a reconnection the stream may start inside a record: up to the first FEND is noise.
    deframer.Feed(Bytes{3, 4, 0xC0, 0x00, 5, 0xC0});
    EXPECT_EQ(records, std::vector<Bytes>{(Bytes{0x00, 5})});
}

}  // namespace
}  // namespace keldar::testing
