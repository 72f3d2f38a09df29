#pragma once

#include <cstdint>
#include <string>

namespace keldar {

// Two upper-case hexadecimal digits: 0 -> "00", 10 -> "0A", 192 -> "C0".
std::string HexByte(std::uint8_t b);

// Writes the two digits of HexByte(b) to out[0] and out[1].
void WriteHexByte(std::uint8_t b, char* out);

// b shifted right by one bit; bit 0 is dropped and bit 7 becomes 0.
std::uint8_t ShiftRightOne(std::uint8_t b);

// ShiftRightOne applied n times (n = 0 returns b).
std::uint8_t ShiftRight(std::uint8_t b, int n);

// Appends the decimal digits of n (with a leading '-' when negative).
void AppendDecimal(std::string& text, long long n);

}  // namespace keldar
