#include "readable_text.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace keldar {

namespace {

// The UTF-8 bytes of one capture byte; `bytes` is padded so it can always be copied whole.
struct Encoding {
    std::uint8_t length;
    char bytes[3];
};

constexpr std::array<Encoding, 256> kEncodings = [] {
    std::array<Encoding, 256> table{};
    for (unsigned b = 0; b < 256; ++b) {
        Encoding& e = table[b];
        if (b < 0x20 && b != '\t') {
            // U+2400 + b is E2 90 (80 + b) in UTF-8.
            e = {3, {'\xE2', '\x90', static_cast<char>(0x80 | b)}};
        } else if (b < 0x80) {
            e = {1, {static_cast<char>(b), 0, 0}};
        } else {
            e = {2, {static_cast<char>(0xC0 | (b >> 6)), static_cast<char>(0x80 | (b & 0x3F)), 0}};
        }
    }
    return table;
}();

}  // namespace

void AppendReadableText(std::string& out, std::string_view bytes) {
    // Room for the longest encoding of every byte, given back afterwards.
    const std::size_t start = out.size();
    out.resize(start + 3 * bytes.size());
    char* p = out.data() + start;
    for (char c : bytes) {
        const Encoding& e = kEncodings[static_cast<unsigned char>(c)];
        std::memcpy(p, e.bytes, sizeof e.bytes);
        p += e.length;
    }
    out.resize(static_cast<std::size_t>(p - out.data()));
}

}  // namespace keldar
