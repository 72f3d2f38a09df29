// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace keldar {

// One bit per element, 0 or 1, in the order they go on the air.
using Bits = std::vector<std::uint8_t>;

// The AX.25 frame check sequence (CRC-16/X.25: reflected 0x1021, preset and final XOR 0xFFFF).
std::uint16_t Fcs16(std::span<const std::uint8_t> bytes);

// Appends `count` HDLC flags (0x7E), which are never bit-stuffed.
void AppendFlags(Bits& bits, int count);

// Appends an AX.25 frame and its FCS (low byte first), every byte least significant bit
// first, with a 0 stuffed after every run of five 1s so no flag can appear inside.
void AppendStuffedFrame(Bits& bits, std::span<const std::uint8_t> frame);

}  // namespace keldar
