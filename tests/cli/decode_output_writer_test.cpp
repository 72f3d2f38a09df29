// SPDX-License-Identifier: GPL-3.0-or-later
#include "decode_output_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "capture_builder.h"
#include "capture_scanner.h"
#include "decode_capture_file.h"

namespace keldar::testing {
namespace {

// Keeps every piece it is handed; fails from the `failAt`-th write on.
class RecordingSink : public TextSink {
public:
    // With failAt -1 the size never matches, so no write fails. With failAt n, writes 0 to n-1
    // succeed; after that the vector stops growing at n, so every later write fails as well.
    explicit RecordingSink(int failAt = -1) : m_failAt(failAt) {}
    bool Write(std::string_view bytes) override {
        if (static_cast<int>(writes.size()) == m_failAt) {
            return false;
        }
        writes.emplace_back(bytes);
        return true;
    }
    std::string All() const {
        std::string all;
        for (const std::string& w : writes) {
            all += w;
        }
        return all;
    }
    std::vector<std::string> writes;

private:
    int m_failAt;
};

TEST(DecodeOutputWriter, EveryLineCanBeHandedOnAsItsRecordArrives) {
    auto state = std::make_unique<DecodingState>();
    RecordingSink sink;
    DecodeOutputWriter writer(OutputSelector::Csv, *state, sink, /*flushEveryLine=*/true);
    // The header is written by the constructor, before the scanner exists.
    ASSERT_EQ(sink.writes.size(), 1u);  // the header, before any capture byte
    EXPECT_TRUE(sink.writes[0].starts_with("Beacon,Timestamp,Cmds since boot,"));

    StartOpenCommand(*state);
    CaptureScanner scanner(*state, writer);
    for (int n = 1; n <= 3; ++n) {
        Bytes beacon = BeaconBuilder().U16(34, static_cast<std::uint16_t>(40 + n)).Record();
        ASSERT_TRUE(scanner.Feed(beacon));
        ASSERT_EQ(sink.writes.size(), 1u + n);
        // Row n carries an empty timestamp field and the count 40 + n. With flushEveryLine each
        // row reaches the sink in its own write as soon as its beacon is fed.
        EXPECT_TRUE(sink.writes.back().starts_with(std::to_string(n) + ",," +
                                                   std::to_string(40 + n) + ","));
        EXPECT_TRUE(sink.writes.back().ends_with("\n"));
    }
}

TEST(DecodeOutputWriter, LongOutputGoesOutInBoundedBlocks) {
    Bytes capture;
    for (int n = 0; n < 3000; ++n) {
        Append(capture, BeaconBuilder().Record());
    }
    for (OutputSelector selector :
         {OutputSelector::HexLog, OutputSelector::Json, OutputSelector::FrameLog}) {
        auto state = std::make_unique<DecodingState>();
        RecordingSink sink;
        DecodeOutputWriter writer(selector, *state, sink);
        CaptureScanner scanner(*state, writer);
        // Feed, then Finish, then Flush: only after Flush does the sink hold every line.
        ASSERT_TRUE(scanner.Feed(capture));
        ASSERT_TRUE(scanner.Finish());
        ASSERT_TRUE(writer.Flush());
        for (const std::string& block : sink.writes) {
            // No block may exceed 64 KiB plus 2048 bytes, even though the whole output is over
            // 60000 bytes.
            EXPECT_LE(block.size(), 64u * 1024 + 2048);
        }
        EXPECT_EQ(writer.BeaconsSeen(), 3000);
        const std::string all = sink.All();
        EXPECT_GT(all.size(), 60000u);
        EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 3000);
    }
}

TEST(DecodeOutputWriter, NothingIsWrittenAfterTheSinkFailed) {
    Bytes capture;
    for (int n = 0; n < 3000; ++n) {
        Append(capture, BeaconBuilder().Record());
    }
    auto state = std::make_unique<DecodingState>();
    // Write 0, the header, succeeds, and the first later write fails.
    RecordingSink sink(/*failAt=*/1);
    DecodeOutputWriter writer(OutputSelector::Raw, *state, sink);
    CaptureScanner scanner(*state, writer);
    // The pass is asked to stop at its next question; whether it did so before the end of
    // these bytes depends on how often it asks.
    scanner.Feed(capture);
    EXPECT_TRUE(writer.Failed());
    EXPECT_TRUE(writer.StopRequested());
    EXPECT_FALSE(writer.Flush());
    // Only the header reached the sink: neither Feed nor Flush passed anything on after the
    // failure.
    EXPECT_EQ(sink.writes.size(), 1u);
}

}  // namespace
}  // namespace keldar::testing
