// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>

namespace keldar {

// The record being assembled, addressed by 1-based positions as the record layout names them.
// Holds 512 positions; stores outside 1..512 are dropped and reads outside give 0.
class FrameBuffer {
public:
    static constexpr int kPositions = 512;

    std::uint8_t operator()(int position) const {
        return InRange(position) ? m_bytes[static_cast<std::size_t>(position)] : 0;
    }

    void Store(int position, std::uint8_t b) {
        if (InRange(position)) {
            m_bytes[static_cast<std::size_t>(position)] = b;
        }
    }

    // For callers that have checked the position already.
    void StoreInRange(int position, std::uint8_t b) {
        m_bytes[static_cast<std::size_t>(position)] = b;
    }

    // The storage itself, indexed by position (index 0 is unused), for the scanner's bulk
    // copies; it writes only positions 1..512.
    std::uint8_t* Positions() { return m_bytes.data(); }

    static constexpr bool InRange(int position) { return position >= 1 && position <= kPositions; }

private:
    // Index 0 is never used, so positions index the array directly.
    std::array<std::uint8_t, kPositions + 1> m_bytes{};
};

}  // namespace keldar
