// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>

#include "frame_buffer.h"

namespace keldar {

// Accumulates bytes(first..last) in double precision, least significant byte first; only the
// most significant byte is taken as signed, and only when isUnsigned is false. Positions are
// 1-based into `bytes`, as the record layout counts them.
double ReadLittleEndian(std::span<const std::uint8_t> bytes, int first, int last, bool isUnsigned);

// Field readers over FrameBuffer positions p and p+1 (p to p+3 for ReadU32). They give the
// same numbers as ReadLittleEndian, by shifts: the low byte first, two's complement for the
// signed reader.
inline std::int32_t ReadU16(const FrameBuffer& frame, int p) {
    return frame(p) | frame(p + 1) << 8;
}

inline std::int16_t ReadS16(const FrameBuffer& frame, int p) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(ReadU16(frame, p)));
}

// The photometer count uses the full unsigned range: a top bit set means a count of 2^31 or
// more, not a negative one, so the reader keeps all 32 bits.
inline std::uint32_t ReadU32(const FrameBuffer& frame, int p) {
    return static_cast<std::uint32_t>(ReadU16(frame, p)) |
           static_cast<std::uint32_t>(ReadU16(frame, p + 2)) << 16;
}

}  // namespace keldar
