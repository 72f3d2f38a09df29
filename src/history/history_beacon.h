// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>

#include "beacon_table.h"
#include "beacon_time.h"
#include "frame_buffer.h"

namespace keldar {

// The frame positions the 27 values are decoded from, in ascending order.
inline constexpr std::array<std::uint8_t, 48> kValuePositions = {
    30,  31,  34,  35,  69,  104, 105, 106, 140, 141, 142, 143, 146, 147, 150, 151,
    154, 155, 156, 157, 158, 159, 160, 161, 162, 163, 164, 165, 178, 179, 180, 181,
    182, 183, 186, 187, 190, 191, 192, 193, 210, 211, 212, 213, 222, 223, 224, 225};

// One beacon of the history as it stays in memory: its time, a fingerprint of its frame for
// telling duplicates, and the frame bytes its values come from, so the values are decoded
// again exactly when they are needed instead of being kept as 27 doubles.
struct HistoryBeacon {
    BeaconTime time = 0;
    std::uint64_t frameHash = 0;  // of the 270 frame bytes, positions 2..271
    std::array<std::uint8_t, kValuePositions.size()> valueBytes{};

    static HistoryBeacon Of(BeaconTime time, const FrameBuffer& frame);

    // The same 27 values the decoder stores for this beacon, in record.Values[1..27].
    void DecodeValues(BeaconRecord& record) const;
    // The same, with a frame buffer to work in that is used again from beacon to beacon.
    void DecodeValues(BeaconRecord& record, FrameBuffer& scratch) const;
};
static_assert(sizeof(HistoryBeacon) == 64, "a history beacon stays at 64 bytes");

// A 64-bit fingerprint of the frame bytes (positions 2..271).
std::uint64_t FrameHash(const FrameBuffer& frame);

}  // namespace keldar
