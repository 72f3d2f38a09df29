// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame_annotation.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "byte_helpers.h"

namespace keldar {

// Each of the six bytes is shifted right one bit to give its character. The SSID is bits 1 to 4 of
// byte first+6. For example, 106 & 30 = 10, and 10 / 2 = 5, which appends "-5". An SSID of 0
// appends nothing.
void AssignAddressText(std::string& text, const FrameBuffer& frame, int first) {
    text.clear();
    for (int p = first; p < first + 6; ++p) {
        text.push_back(static_cast<char>(ShiftRight(frame(p), 1)));
    }
    // All blanks gives an empty name. The trailing blanks go first, so `begin` still points at the
    // first non-blank when the leading ones are erased.
    auto begin = text.find_first_not_of(' ');
    if (begin == std::string::npos) {
        text.clear();
    } else {
        text.erase(text.find_last_not_of(' ') + 1);
        text.erase(0, begin);
    }
    int ssid = (frame(first + 6) & 30) / 2;
    if (ssid > 0) {
        text.push_back('-');
        AppendDecimal(text, ssid);
    }
}

std::string AddressText(const FrameBuffer& frame, int first) {
    std::string text;
    AssignAddressText(text, frame, first);
    return text;
}

namespace {

// "XX " and a spare character for every byte value, so the hex line is built by copying four
// characters a byte, each copy overwriting the previous one's spare.
struct HexTriples {
    // The fourth character of each entry stays '\0' from text{}. It is only ever the spare that
    // the next copy overwrites.
    char text[256][4];
    constexpr HexTriples() : text{} {
        for (int b = 0; b < 256; ++b) {
            text[b][0] = "0123456789ABCDEF"[b >> 4];
            text[b][1] = "0123456789ABCDEF"[b & 15];
            text[b][2] = ' ';
        }
    }
};
constexpr HexTriples kHexTriples;

}  // namespace

void AppendHexLine(std::string& out, const FrameBuffer& frame, int length) {
    // Lengths above 512 are clipped to the stored positions. Zero or a negative length appends
    // nothing. Length 3 appends "XX XX XX " with a trailing blank.
    int stored = std::min(length, FrameBuffer::kPositions);
    if (stored <= 0) {
        return;
    }
    auto start = out.size();
    auto size = start + 3 * static_cast<std::size_t>(stored);
    // One extra character gives the last four-byte copy room for its spare, which the resize below
    // cuts off.
    out.resize(size + 1);
    char* cursor = out.data() + start;
    for (int i = 1; i <= stored; ++i, cursor += 3) {
        std::memcpy(cursor, kHexTriples.text[frame(i)], 4);
    }
    out.resize(size);
}

std::string HexLine(const FrameBuffer& frame, int length) {
    std::string line;
    AppendHexLine(line, frame, length);
    return line;
}

// For example "DEST---SRC|  272": three dashes between the addresses, then a bar and two blanks
// before the length.
void AppendFrameLogLine(std::string& out, std::string_view destination, std::string_view source,
                        int length) {
    out += destination;
    out += "---";
    out += source;
    out += "|  ";
    AppendDecimal(out, length);
}

std::string FrameLogLine(std::string_view destination, std::string_view source, int length) {
    std::string line;
    AppendFrameLogLine(line, destination, source, length);
    return line;
}

// For example "SRC | 272", with one blank on each side of the bar.
void AppendBeaconLogLine(std::string& out, std::string_view source, int length) {
    out += source;
    out += " | ";
    AppendDecimal(out, length);
}

std::string BeaconLogLine(std::string_view source, int length) {
    std::string line;
    AppendBeaconLogLine(line, source, length);
    return line;
}

}  // namespace keldar
