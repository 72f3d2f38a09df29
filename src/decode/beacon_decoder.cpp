#include "beacon_decoder.h"

#include <array>

#include "byte_helpers.h"
#include "frame_annotation.h"
#include "little_endian.h"

namespace keldar {

bool IsBeacon(const DecodingState& state, bool endedWithFend) {
    return state.Frame(1) != kTimestampCommand && state.FrameLength == kBeaconLength &&
           endedWithFend;
}

namespace {

using Decoder = double (*)(const FrameBuffer&);

// Each formula is evaluated left to right exactly as written, in double precision: the
// constants are the decimal values shown, not their quotients, and the results must match
// to the last bit.
constexpr std::array<Decoder, kParameterCount + 1> kDecoders = {
    nullptr, [](const FrameBuffer& f) { return double(ReadU16(f, 34)); },            // 1 commands
    [](const FrameBuffer& f) { return double(ReadS16(f, 104)) / 256; },              // 2 C
    [](const FrameBuffer& f) { return double(ReadS16(f, 140)) / 256; },              // 3 C
    [](const FrameBuffer& f) { return double(ReadS16(f, 142)) / 256; },              // 4 C
    [](const FrameBuffer& f) { return double(ReadS16(f, 146)) / 256; },              // 5 C
    [](const FrameBuffer& f) { return double(ReadU16(f, 150)) / 6415; },             // 6 V
    [](const FrameBuffer& f) { return double(ReadU16(f, 154)) * 163.8 / 327.68; },   // 7 mA
    [](const FrameBuffer& f) { return double(ReadU16(f, 156)) * 32.76 / 32768; },    // 8 V
    [](const FrameBuffer& f) { return double(ReadU16(f, 158)) * 163.8 / 327.68; },   // 9 mA
    [](const FrameBuffer& f) { return double(ReadU16(f, 160)) * 32.76 / 32768; },    // 10 V
    [](const FrameBuffer& f) { return double(ReadU16(f, 162)) * 163.8 / 327.68; },   // 11 mA
    [](const FrameBuffer& f) { return double(ReadU16(f, 164)) * 32.76 / 32768; },    // 12 V
    [](const FrameBuffer& f) { return double(ReadU16(f, 178)) * 0.1744 - 216; },     // 13 C
    [](const FrameBuffer& f) { return double(ReadU16(f, 180)) * 0.1744 - 216; },     // 14 C
    [](const FrameBuffer& f) { return double(ReadU16(f, 182)) * 0.1744 - 216; },     // 15 C
    [](const FrameBuffer& f) { return double(ReadU16(f, 186)) * 3.5568 - 61.6; },    // 16 mA
    [](const FrameBuffer& f) { return double(ReadU16(f, 190)) * 3.5568 - 61.6; },    // 17 mA
    [](const FrameBuffer& f) { return double(ReadS16(f, 192)) * 0.18766 - 250.2; },  // 18 C
    [](const FrameBuffer& f) { return double(ReadU32(f, 210)); },                    // 19 counts
    [](const FrameBuffer& f) { return double(ReadS16(f, 222)) / 10000 * 3; },        // 20 deg
    [](const FrameBuffer& f) { return double(ReadS16(f, 224)) / 10000 * 3; },        // 21 deg
    // Mask 30 then four shifts leaves only bit 4: the flight model is 0 or 1.
    [](const FrameBuffer& f) { return double(ShiftRight(f(69) & 30, 4)); },  // 22
    [](const FrameBuffer& f) { return double(f(30) & 7); },                  // 23 mode
    [](const FrameBuffer& f) { return double(f(31) & 1); },                  // 24 pointing
    [](const FrameBuffer& f) { return double(ShiftRight(f(30) & 8, 3)); },   // 25 eclipse
    [](const FrameBuffer& f) { return double(ShiftRight(f(106) & 2, 1)); },  // 26 X123
    [](const FrameBuffer& f) { return double(ShiftRight(f(106) & 4, 2)); },  // 27 SPS
};

}  // namespace

void DecodeBeaconValues(const FrameBuffer& frame, BeaconRecord& record) {
    for (int k = 1; k <= kParameterCount; ++k) {
        record.Values[static_cast<std::size_t>(k)] = kDecoders[static_cast<std::size_t>(k)](frame);
    }
}

}  // namespace keldar
