// SPDX-License-Identifier: GPL-3.0-or-later
#include "little_endian.h"

namespace keldar {

// Positions outside `bytes` read as 0, and position 0 wraps to a huge index that fails the check.
// For {0x34, 0xFF} with 1..2 signed: 52 + (255 − 256) × 256 = −204. When first equals last, that
// single byte is never signed.
double ReadLittleEndian(std::span<const std::uint8_t> bytes, int first, int last, bool isUnsigned) {
    auto at = [&](int position) -> double {
        auto index = static_cast<std::size_t>(position - 1);
        return index < bytes.size() ? bytes[index] : 0;
    };
    double value = at(first);
    double weight = 1;
    for (int i = first + 1; i <= last; ++i) {
        weight = weight * 256;
        double b = at(i);
        if (i == last && b > 127 && !isUnsigned) {
            value = value + (b - 256) * weight;
        } else {
            value = value + b * weight;
        }
    }
    return value;
}

}  // namespace keldar
