// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace keldar {

// Two upper-case hexadecimal digits: 0 -> "00", 10 -> "0A", 192 -> "C0".
std::string HexByte(std::uint8_t b);

// Writes the two digits of HexByte(b) to out[0] and out[1].
inline void WriteHexByte(std::uint8_t b, char* out) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    out[0] = kDigits[b >> 4];
    out[1] = kDigits[b & 0x0F];
}

// b shifted right by one bit: bit k of the result is bit k+1 of b, bit 7 becomes 0 and
// bit 0 of b is dropped. An unsigned shift does exactly that.
inline std::uint8_t ShiftRightOne(std::uint8_t b) {
    return static_cast<std::uint8_t>(b >> 1);
}

// ShiftRightOne applied n times (n = 0 returns b; eight or more leave 0).
inline std::uint8_t ShiftRight(std::uint8_t b, int n) {
    return n >= 8 ? 0 : static_cast<std::uint8_t>(b >> (n > 0 ? n : 0));
}

// Appends the decimal digits of n (with a leading '-' when negative).
void AppendDecimal(std::string& text, long long n);

}  // namespace keldar
