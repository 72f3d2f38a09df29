// SPDX-License-Identifier: GPL-3.0-or-later
#include "history_beacon.h"

#include <cstring>

#include "beacon_decoder.h"

namespace keldar {

namespace {

constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;

// The finalizer of MurmurHash3: every input bit reaches every output bit.
std::uint64_t Mix(std::uint64_t x) {
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDull;
    x ^= x >> 33;
    x *= 0xC4CEB9FE1A85EC53ull;
    x ^= x >> 33;
    return x;
}

}  // namespace

std::uint64_t FrameHash(const FrameBuffer& frame) {
    constexpr int kFirst = 2, kBytes = 270;
    std::array<std::uint8_t, kBytes + 2> bytes{};  // whole words, the last one padded with 0
    for (int i = 0; i < kBytes; ++i) {
        bytes[static_cast<std::size_t>(i)] = frame(kFirst + i);
    }
    std::uint64_t h = kBytes;
    for (std::size_t i = 0; i < bytes.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data() + i, sizeof word);
        h = (h ^ Mix(word + i)) * kMultiplier;
        h ^= h >> 29;
    }
    return Mix(h);
}

HistoryBeacon HistoryBeacon::Of(BeaconTime time, const FrameBuffer& frame) {
    HistoryBeacon beacon;
    beacon.time = time;
    beacon.frameHash = FrameHash(frame);
    for (std::size_t i = 0; i < kValuePositions.size(); ++i) {
        beacon.valueBytes[i] = frame(kValuePositions[i]);
    }
    return beacon;
}

void HistoryBeacon::DecodeValues(BeaconRecord& record) const {
    FrameBuffer frame;
    DecodeValues(record, frame);
}

void HistoryBeacon::DecodeValues(BeaconRecord& record, FrameBuffer& scratch) const {
    // The decoder reads no other position, so the bytes elsewhere in the frame do not matter.
    for (std::size_t i = 0; i < kValuePositions.size(); ++i) {
        scratch.StoreInRange(kValuePositions[i], valueBytes[i]);
    }
    DecodeBeaconValues(scratch, record);
}

}  // namespace keldar
