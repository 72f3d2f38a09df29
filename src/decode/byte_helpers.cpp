#include "byte_helpers.h"

#include <charconv>

namespace keldar {

namespace {
constexpr char kHexDigits[] = "0123456789ABCDEF";
}

void WriteHexByte(std::uint8_t b, char* out) {
    out[0] = kHexDigits[b >> 4];
    out[1] = kHexDigits[b & 0x0F];
}

std::string HexByte(std::uint8_t b) {
    std::string text(2, '0');
    WriteHexByte(b, text.data());
    return text;
}

std::uint8_t ShiftRightOne(std::uint8_t b) {
    std::uint8_t result = 0;
    for (int k = 7; k >= 1; --k) {
        if (b & (1u << k)) {
            result = static_cast<std::uint8_t>(result + (1u << (k - 1)));
        }
    }
    return result;
}

std::uint8_t ShiftRight(std::uint8_t b, int n) {
    for (int i = 0; i < n; ++i) {
        b = ShiftRightOne(b);
    }
    return b;
}

void AppendDecimal(std::string& text, long long n) {
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    text.append(digits, end);
}

}  // namespace keldar
