// SPDX-License-Identifier: GPL-3.0-or-later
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
        } else if (b < 0xA0) {
            // A C1 code (0x9B is a terminal's CSI) as U+FFFD, EF BF BD in UTF-8.
            e = {3, {'\xEF', '\xBF', '\xBD'}};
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

std::string ShownUtf8Text(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (b < 0x20 || b == 0x7F) {
            // U+2400 + b (U+2421 for DEL) is E2 90 (80 + b) in UTF-8.
            shown += "\xE2\x90";
            shown.push_back(static_cast<char>(b == 0x7F ? 0xA1 : 0x80 | b));
        } else if (b == 0xC2 && next >= 0x80 && next <= 0x9F) {
            shown += "\xEF\xBF\xBD";
            ++i;
        } else {
            shown.push_back(static_cast<char>(b));
        }
    }
    return shown;
}

}  // namespace keldar
