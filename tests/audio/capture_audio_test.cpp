// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture_audio.h"

#include <gtest/gtest.h>

namespace keldar::testing {
namespace {

TEST(CaptureAudio, DataFramesAreTheCapturesDataRecordsUnescaped) {
    const Bytes withEscapes = {0x00, 0x96, 0xC0, 0xDB, 0x41};
    Bytes capture = KissRecord(TextTimestampContent("2024-05-17 12:34:56.789 UTC"));
    Append(capture, KissRecord(withEscapes));
    Append(capture, Bytes{0x55, 0xAA});                          // bytes between records
    Append(capture, KissRecord(Bytes{0x10, 0x96, 0x60}));        // data on modem channel 1
    Append(capture, KissRecord(Bytes{0x06, 0x01}));              // a modem setting
    Append(capture, Bytes{0xC0, 0xC0, 0xC0, 0x00, 0x42, 0xC0});  // empty records, shared FEND
    const std::vector<Bytes> expected = {
        {0x96, 0xC0, 0xDB, 0x41},
        {0x96, 0x60},
        {0x42},
    };
    EXPECT_EQ(CaptureDataFrames(capture), expected);

    // The same when the capture comes a byte at a time, as the generator hands it over in pieces.
    std::vector<Bytes> frames;
    DataFrameReader reader;
    for (std::uint8_t b : capture) {
        reader.Feed(std::span(&b, 1), [&](const Bytes& frame) {
            frames.push_back(frame);
            return true;
        });
    }
    EXPECT_EQ(frames, expected);
}

}  // namespace
}  // namespace keldar::testing
