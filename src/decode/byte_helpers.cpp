// SPDX-License-Identifier: GPL-3.0-or-later
#include "byte_helpers.h"

#include <charconv>

namespace keldar {

std::string HexByte(std::uint8_t b) {
    std::string text(2, '0');
    WriteHexByte(b, text.data());
    return text;
}

void AppendDecimal(std::string& text, long long n) {
    // Twenty-four characters hold any long long, sign included. to_chars writes no terminator, so
    // only [digits, end) is appended.
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    text.append(digits, end);
}

}  // namespace keldar
