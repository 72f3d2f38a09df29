// SPDX-License-Identifier: GPL-3.0-or-later
#include "hdlc_framing.h"

#include <gtest/gtest.h>

#include <random>
#include <string_view>

#include "hdlc_receiver.h"

namespace keldar::testing {
namespace {

Bytes Text(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

TEST(HdlcFraming, FcsMatchesTheCrc16X25CheckValues) {
    // An empty frame gives 0x0000.
    EXPECT_EQ(Fcs16(Text("123456789")), 0x906E);
    EXPECT_EQ(Fcs16(Bytes{}), 0x0000);
    // A frame followed by its FCS, low byte first, leaves the X.25 good residue.
    Bytes frame = Text("KELDAR telemetry");
    const std::uint16_t fcs = Fcs16(frame);
    frame.push_back(static_cast<std::uint8_t>(fcs));
    frame.push_back(static_cast<std::uint8_t>(fcs >> 8));
    EXPECT_EQ(Fcs16(frame), 0x0F47);
}

TEST(HdlcFraming, FlagsAreSentUnstuffed) {
    Bits bits;
    AppendFlags(bits, 2);
    // Each flag is 0x7E sent least significant bit first, 0 1 1 1 1 1 1 0, with no zero stuffed
    // after its six ones.
    EXPECT_EQ(bits, (Bits{0, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1, 0}));
}

TEST(HdlcFraming, AZeroFollowsEveryFiveOnes) {
    struct Case {
        const char* what;
        Bytes frame;
        Bits start;  // the first bits sent, least significant bit of each byte first
    };
    // Ones are counted across byte boundaries and a stuffed zero restarts the count: 0xF0 then
    // 0x03 sends 0000 1111 then 11, so the zero follows the first bit of the second byte, and ten
    // ones take two zeros.
    const Case cases[] = {
        {"eight ones", {0xFF}, {1, 1, 1, 1, 1, 0, 1, 1, 1}},
        {"five ones, then a zero anyway", {0x1F}, {1, 1, 1, 1, 1, 0, 0, 0, 0}},
        {"six ones", {0x3F}, {1, 1, 1, 1, 1, 0, 1, 0, 0}},
        {"four ones: nothing stuffed", {0x0F, 0x00}, {1, 1, 1, 1, 0, 0, 0, 0, 0, 0}},
        {"a run across two bytes", {0xF0, 0x03}, {0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 1, 0, 0}},
        {"ten ones: two stuffed zeros", {0xFF, 0x03}, {1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        Bits bits;
        AppendStuffedFrame(bits, c.frame);
        ASSERT_GE(bits.size(), c.start.size()) << c.what;
        EXPECT_EQ(Bits(bits.begin(), bits.begin() + static_cast<long>(c.start.size())), c.start)
            << c.what;
    }
}

TEST(HdlcFraming, RandomFramesComeBackWithoutAFlagInside) {
    // 200 frames of 15 to 314 bytes, every third all ones, between one or two flags; no stuffed
    // frame may hold six ones in a row, so none can contain a flag, and the receiver must give
    // back each frame in order with no bad frame.
    std::mt19937 random(7);
    Bits bits;
    std::vector<Bytes> sent;
    AppendFlags(bits, 1);
    for (int n = 0; n < 200; ++n) {
        Bytes frame(static_cast<std::size_t>(15 + random() % 300));
        for (auto& b : frame) {
            b = static_cast<std::uint8_t>(n % 3 == 0 ? 0xFF : random());  // some all ones
        }
        Bits stuffed;
        AppendStuffedFrame(stuffed, frame);
        int run = 0;
        for (std::uint8_t bit : stuffed) {
            run = bit ? run + 1 : 0;
            ASSERT_LE(run, 5) << "frame " << n;
        }
        bits.insert(bits.end(), stuffed.begin(), stuffed.end());
        AppendFlags(bits, 1 + n % 2);
        sent.push_back(frame);
    }
    HdlcReceiver receiver;
    receiver.Feed(bits);
    EXPECT_EQ(receiver.badFrames, 0);
    EXPECT_EQ(receiver.frames, sent);
}

}  // namespace
}  // namespace keldar::testing
