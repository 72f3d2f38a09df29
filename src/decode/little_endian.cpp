#include "little_endian.h"

#include <array>
#include <cmath>

namespace keldar {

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

namespace {

template <std::size_t N>
std::array<std::uint8_t, N> CopyField(const FrameBuffer& frame, int p) {
    std::array<std::uint8_t, N> field{};
    for (std::size_t i = 0; i < N; ++i) {
        field[i] = frame(p + static_cast<int>(i));
    }
    return field;
}

}  // namespace

// The accumulated values are whole numbers well inside each result type, so the
// round-half-to-even conversion is exact.
std::int32_t ReadU16(const FrameBuffer& frame, int p) {
    auto field = CopyField<2>(frame, p);
    return static_cast<std::int32_t>(std::nearbyint(ReadLittleEndian(field, 1, 2, true)));
}

std::int16_t ReadS16(const FrameBuffer& frame, int p) {
    auto field = CopyField<2>(frame, p);
    return static_cast<std::int16_t>(std::nearbyint(ReadLittleEndian(field, 1, 2, false)));
}

std::uint32_t ReadU32(const FrameBuffer& frame, int p) {
    auto field = CopyField<4>(frame, p);
    return static_cast<std::uint32_t>(std::nearbyint(ReadLittleEndian(field, 1, 4, true)));
}

}  // namespace keldar
