// SPDX-License-Identifier: GPL-3.0-or-later
#include "beacon_decoder.h"

#include "byte_helpers.h"
#include "little_endian.h"
#include "timestamp_record.h"

namespace keldar {

bool IsBeacon(const DecodingState& state, bool endedWithFend) {
    return state.Frame(1) != kTimestampCommand && state.FrameLength == kBeaconLength &&
           endedWithFend;
}

// Each formula is evaluated left to right exactly as written, in double precision: the
// constants are the decimal values shown, not their quotients, and the results must match
// to the last bit.
void DecodeBeaconValues(const FrameBuffer& f, BeaconRecord& record) {
    auto& v = record.Values;
    v[1] = double(ReadU16(f, 34));                    // commands
    v[2] = double(ReadS16(f, 104)) / 256;             // C
    v[3] = double(ReadS16(f, 140)) / 256;             // C
    v[4] = double(ReadS16(f, 142)) / 256;             // C
    v[5] = double(ReadS16(f, 146)) / 256;             // C
    v[6] = double(ReadU16(f, 150)) / 6415;            // V
    v[7] = double(ReadU16(f, 154)) * 163.8 / 327.68;  // mA
    v[8] = double(ReadU16(f, 156)) * 32.76 / 32768;   // V
    v[9] = double(ReadU16(f, 158)) * 163.8 / 327.68;  // mA
    v[10] = double(ReadU16(f, 160)) * 32.76 / 32768;  // V
    v[11] = double(ReadU16(f, 162)) * 163.8 / 327.68;
    v[12] = double(ReadU16(f, 164)) * 32.76 / 32768;
    v[13] = double(ReadU16(f, 178)) * 0.1744 - 216;  // C
    v[14] = double(ReadU16(f, 180)) * 0.1744 - 216;
    v[15] = double(ReadU16(f, 182)) * 0.1744 - 216;
    v[16] = double(ReadU16(f, 186)) * 3.5568 - 61.6;  // mA
    v[17] = double(ReadU16(f, 190)) * 3.5568 - 61.6;
    v[18] = double(ReadS16(f, 192)) * 0.18766 - 250.2;  // C
    v[19] = double(ReadU32(f, 210));                    // counts
    v[20] = double(ReadS16(f, 222)) / 10000 * 3;        // degrees
    v[21] = double(ReadS16(f, 224)) / 10000 * 3;
    // Mask 30 then four shifts leaves only bit 4: the flight model is 0 or 1.
    v[22] = double(ShiftRight(f(69) & 30, 4));
    v[23] = double(f(30) & 7);                  // spacecraft mode
    v[24] = double(f(31) & 1);                  // pointing mode
    v[25] = double(ShiftRight(f(30) & 8, 3));   // eclipse
    v[26] = double(ShiftRight(f(106) & 2, 1));  // X123
    v[27] = double(ShiftRight(f(106) & 4, 2));  // SPS
}

}  // namespace keldar
