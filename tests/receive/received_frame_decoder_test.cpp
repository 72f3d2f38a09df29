// SPDX-License-Identifier: GPL-3.0-or-later
// Received frames decoded straight from their deframed records give what decoding the capture
// they were recorded into gives: logs, table, timestamps and the frame buffer itself.
#include "received_frame_decoder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "capture_builder.h"
#include "capture_scanner.h"
#include "decode_capture_file.h"
#include "recording_sink.h"

namespace keldar::testing {
namespace {

QByteArray AsBytes(const Bytes& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

// A frame as the receiver hands it on: `timestamp` is the timestamp record's content.
ReceivedFrame Frame(const Bytes& timestamp, const Bytes& record) {
    ReceivedFrame frame;
    frame.command = record.at(0);
    frame.frame = AsBytes(Bytes(record.begin() + 1, record.end()));
    frame.timestampRecord = AsBytes(timestamp);
    return frame;
}

// The capture the receiver writes for these frames.
Bytes CaptureOf(const std::vector<ReceivedFrame>& frames) {
    Bytes capture;
    for (const ReceivedFrame& frame : frames) {
        Bytes record = {frame.command};
        record.insert(record.end(), frame.frame.begin(), frame.frame.end());
        AppendKissRecord(capture,
                         Bytes(frame.timestampRecord.begin(), frame.timestampRecord.end()));
        AppendKissRecord(capture, record);
    }
    return capture;
}

struct Decoded {
    std::unique_ptr<DecodingState> state = std::make_unique<DecodingState>();
    RecordingSink sink;
};

void ExpectSameDecoding(const Decoded& live, const Decoded& file) {
    EXPECT_EQ(live.sink.frameLog, file.sink.frameLog);
    EXPECT_EQ(live.sink.beaconLog, file.sink.beaconLog);
    EXPECT_EQ(live.sink.hexDump, file.sink.hexDump);
    EXPECT_EQ(live.state->CurrentTimestamp, file.state->CurrentTimestamp);
    EXPECT_EQ(live.state->FrameLength, file.state->FrameLength);
    ASSERT_EQ(live.state->BeaconCount, file.state->BeaconCount);
    for (int n = 1; n <= live.state->BeaconCount; ++n) {
        EXPECT_EQ(live.state->Table.At(n).Timestamp, file.state->Table.At(n).Timestamp) << n;
        EXPECT_EQ(live.state->Table.At(n).Values, file.state->Table.At(n).Values) << n;
    }
    for (int p = 1; p <= FrameBuffer::kPositions; ++p) {
        ASSERT_EQ(live.state->Frame(p), file.state->Frame(p)) << "position " << p;
    }
}

TEST(ReceivedFrameDecoder, DecodesAsTheRecordedCaptureDoes) {
    Bytes onChannel3 = OtherFrameContent("CQ", "KLD1", 20, 0xC0);
    onChannel3[0] = 0x30;
    Bytes beaconOnChannel1 = BeaconBuilder().U32(100, 0xC0DBDCDD).Content();
    beaconOnChannel1[0] = 0x10;
    const Bytes stamp = TextTimestampContent("2024-05-17 12:00:01.000 UTC");
    Bytes shortOfABeacon = BeaconBuilder().Content();
    shortOfABeacon.pop_back();
    const std::vector<ReceivedFrame> frames = {
        // Values holding the bytes KISS escapes.
        Frame(stamp, BeaconBuilder().U16(34, 0xDBC0).S16(40, -2).Content()),
        Frame(BinaryTimestampContent(1715947202701), onChannel3),
        // A short text timestamp: the positions after it keep what the frame before left.
        Frame(TextTimestampContent("12:00"), BeaconBuilder("KELDAR", 3).Content()),
        Frame(stamp, beaconOnChannel1),
        // Longer than the frame buffer, then longer than the length count goes.
        Frame(stamp, OtherFrameContent("LONG", "KLD2", 700, 0xDB)),
        Frame(BinaryTimestampContent(0), OtherFrameContent("HUGE", "KLD2", 40000, 0x41)),
        // One position short of a beacon, and the command byte alone.
        Frame(stamp, shortOfABeacon),
        Frame(BinaryTimestampContent(1715947202701), Bytes{0x00}),
        Frame(stamp, BeaconBuilder().Byte(20, 0xC0).Content()),
    };

    Decoded live;
    StartOpenCommand(*live.state);
    ReceivedFrameDecoder decoder(*live.state, live.sink);
    for (const ReceivedFrame& frame : frames) {
        decoder.Take(frame);
    }

    Decoded file;
    StartOpenCommand(*file.state);
    CaptureScanner scanner(*file.state, file.sink);
    ASSERT_TRUE(scanner.Feed(CaptureOf(frames)));
    ASSERT_TRUE(scanner.Finish());

    EXPECT_EQ(live.state->BeaconCount, 4);
    ExpectSameDecoding(live, file);
}

TEST(ReceivedFrameDecoder, FullTableRestartsTheCountOnlyWhenAskedAndOnlyForABeacon) {
    const Bytes stamp = TextTimestampContent("2024-05-17 12:00:01.000 UTC");
    struct Case {
        const char* what;
        bool restart;
        Bytes record;
        bool beacon;
        int countAfter;
    };
    const Case cases[] = {
        {"beacon, restarting", true, BeaconBuilder().Content(), true, 1},
        {"beacon, not restarting", false, BeaconBuilder().Content(), true, BeaconTable::kCapacity},
        {"other frame, restarting", true, OtherFrameContent("CQ", "KLD1", 20, 0), false,
         BeaconTable::kCapacity},
    };
    for (const Case& c : cases) {
        auto state = std::make_unique<DecodingState>();
        state->BeaconCount = BeaconTable::kCapacity;
        RecordingSink sink;
        ReceivedFrameDecoder decoder(*state, sink);
        decoder.SetRestartWhenFull(c.restart);
        const auto result = decoder.Take(Frame(stamp, c.record));
        EXPECT_EQ(result.beacon, c.beacon) << c.what;
        EXPECT_EQ(result.countRestarted, c.restart && c.beacon) << c.what;
        EXPECT_EQ(state->BeaconCount, c.countAfter) << c.what;
        // The beacon is logged either way; the capture keeps everything.
        EXPECT_EQ(sink.beaconLog.size(), c.beacon ? 1u : 0u) << c.what;
        if (c.countAfter == 1) {
            EXPECT_EQ(state->Table.At(1).Timestamp, "\t2024-05-17 12:00:01.000 UTC");
        }
    }
}

}  // namespace
}  // namespace keldar::testing
