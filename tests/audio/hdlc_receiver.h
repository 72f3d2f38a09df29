// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "capture_builder.h"
#include "hdlc_framing.h"

namespace keldar::testing {

// A plain HDLC receiver for checking what the generator sends: finds flags, removes the
// stuffed zeros and keeps every frame between two flags whose FCS is right (FCS removed).
// Frames with a wrong FCS are counted in `badFrames`.
struct HdlcReceiver {
    std::vector<Bytes> frames;
    int badFrames = 0;

    void Feed(const Bits& bits) {
        for (std::uint8_t bit : bits) {
            Push(bit);
        }
    }

private:
    void Push(std::uint8_t bit) {
        m_recent = static_cast<std::uint8_t>((m_recent >> 1) | (bit << 7));
        if (m_recent == 0x7E) {
            // The flag's first seven bits went into the frame; drop them with it.
            if (m_inFrame && m_bitCount >= 7) {
                m_bitCount -= 7;
                if (m_bitCount % 8 == 0 && m_bitCount >= 8 * 3) {
                    Close();
                }
            }
            m_inFrame = true;
            m_bytes.clear();
            m_current = 0;
            m_bitCount = 0;
            m_ones = 0;
            return;
        }
        if (!m_inFrame) {
            return;
        }
        if (bit && ++m_ones > 6) {  // seven ones: abort, wait for the next flag
            m_inFrame = false;
            return;
        }
        if (!bit) {
            const bool stuffed = m_ones == 5;
            m_ones = 0;
            if (stuffed) {
                return;
            }
        }
        m_current = static_cast<std::uint8_t>((m_current >> 1) | (bit << 7));
        if (++m_bitCount % 8 == 0) {
            m_bytes.push_back(m_current);
        }
    }

    void Close() {
        m_bytes.resize(m_bitCount / 8);
        Bytes frame(m_bytes.begin(), m_bytes.end() - 2);
        const std::uint16_t fcs =
            static_cast<std::uint16_t>(m_bytes[m_bytes.size() - 2] | m_bytes.back() << 8);
        if (Fcs16(frame) == fcs) {
            frames.push_back(frame);
        } else {
            ++badFrames;
        }
    }

    std::uint8_t m_recent = 0;
    std::uint8_t m_current = 0;
    bool m_inFrame = false;
    int m_bitCount = 0;
    int m_ones = 0;
    Bytes m_bytes;
};

}  // namespace keldar::testing
