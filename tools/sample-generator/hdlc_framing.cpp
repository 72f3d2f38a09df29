// SPDX-License-Identifier: GPL-3.0-or-later
#include "hdlc_framing.h"

namespace keldar {

std::uint16_t Fcs16(std::span<const std::uint8_t> bytes) {
    std::uint16_t crc = 0xFFFF;
    for (std::uint8_t b : bytes) {
        crc ^= b;
        for (int i = 0; i < 8; ++i) {
            // Shifting right and XORing 0x8408 when the low bit is set processes each byte least
            // significant bit first, matching the bit order in which AppendStuffedFrame sends
            // bytes.
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0x8408)
                            : static_cast<std::uint16_t>(crc >> 1);
        }
    }
    return static_cast<std::uint16_t>(crc ^ 0xFFFF);
}

void AppendFlags(Bits& bits, int count) {
    for (int n = 0; n < count; ++n) {
        for (int i = 0; i < 8; ++i) {
            // The flag's eight bits LSB first are 0,1,1,1,1,1,1,0; that run of six 1s is what
            // stuffing keeps out of frames.
            bits.push_back(static_cast<std::uint8_t>((0x7E >> i) & 1));
        }
    }
}

void AppendStuffedFrame(Bits& bits, std::span<const std::uint8_t> frame) {
    int ones = 0;
    auto put = [&](std::uint8_t byte) {
        for (int i = 0; i < 8; ++i) {
            const std::uint8_t bit = (byte >> i) & 1;
            bits.push_back(bit);
            // The lambda captures ones by reference, so a run of 1s that crosses a byte boundary
            // is still counted; 0xFF gives five 1s, a stuffed 0, then three 1s.
            ones = bit ? ones + 1 : 0;
            if (ones == 5) {
                bits.push_back(0);
                ones = 0;
            }
        }
    };
    for (std::uint8_t b : frame) {
        put(b);
    }
    // The FCS covers the unstuffed frame bytes, and then passes through the same stuffing.
    const std::uint16_t fcs = Fcs16(frame);
    put(static_cast<std::uint8_t>(fcs));
    put(static_cast<std::uint8_t>(fcs >> 8));
}

}  // namespace keldar
