// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture_builder.h"

#include "kiss_escape.h"

namespace keldar {

// Reserves room for the two FENDs and six escapes; content with more FEND or FESC bytes just makes
// the vector grow.
Bytes KissRecord(std::span<const std::uint8_t> content) {
    Bytes record;
    record.reserve(content.size() + 8);
    AppendKissRecord(record, content);
    return record;
}

void Append(Bytes& capture, std::span<const std::uint8_t> bytes) {
    capture.insert(capture.end(), bytes.begin(), bytes.end());
}

Bytes TextTimestampContent(std::string_view text) {
    Bytes content;
    content.reserve(text.size() + 1);
    // 9 is the timestamp command byte; the text bytes follow unchanged, with no terminator.
    content.push_back(9);
    for (char c : text) {
        content.push_back(static_cast<std::uint8_t>(c));
    }
    return content;
}

Bytes BinaryTimestampContent(std::uint64_t milliseconds) {
    Bytes content{9};
    // Shifts of 56, 48, … 0 put the most significant byte first; 1000 ms gives 00 00 00 00 00 00
    // 03 E8.
    for (int shift = 56; shift >= 0; shift -= 8) {
        content.push_back(static_cast<std::uint8_t>(milliseconds >> shift));
    }
    return content;
}

void WriteAddress(Bytes& content, int first, std::string_view call, int ssid) {
    // Position p is content[p - 1].
    const auto at = static_cast<std::size_t>(first) - 1;
    for (std::size_t i = 0; i < 6; ++i) {
        // Each call sign character is shifted left one bit and blanks pad short calls; characters
        // past the sixth are dropped.
        char c = i < call.size() ? call[i] : ' ';
        content[at + i] = static_cast<std::uint8_t>(c << 1);
    }
    // The SSID sits in bits 1 to 4 above 0x60; SSID 1 gives 0x60 | 0x02 = 0x62.
    content[at + 6] = static_cast<std::uint8_t>(0x60 | (ssid << 1));
}

BeaconBuilder::BeaconBuilder(std::string_view destination, int destinationSsid,
                             std::string_view source, int sourceSsid)
    : m_content(kContentLength, 0) {
    m_content[0] = 0x00;
    WriteAddress(m_content, 2, destination, destinationSsid);
    WriteAddress(m_content, 9, source, sourceSsid);
    m_content[15] = 0x03;  // UI frame
    m_content[16] = 0xF0;  // no layer 3
}

// at() throws std::out_of_range for a position outside 1..271, so a wrong position cannot write
// past the content.
BeaconBuilder& BeaconBuilder::Byte(int position, std::uint8_t value) {
    m_content.at(static_cast<std::size_t>(position - 1)) = value;
    return *this;
}

// Little-endian: the low byte goes at `position` and the high byte at position + 1, so 0x1234
// gives 34 12.
BeaconBuilder& BeaconBuilder::U16(int position, std::uint16_t value) {
    Byte(position, static_cast<std::uint8_t>(value));
    return Byte(position + 1, static_cast<std::uint8_t>(value >> 8));
}

BeaconBuilder& BeaconBuilder::S16(int position, std::int16_t value) {
    return U16(position, static_cast<std::uint16_t>(value));
}

// Two U16 writes, low half first, make the whole value little-endian: 0x01020304 gives 04 03 02
// 01.
BeaconBuilder& BeaconBuilder::U32(int position, std::uint32_t value) {
    U16(position, static_cast<std::uint16_t>(value));
    return U16(position + 2, static_cast<std::uint16_t>(value >> 16));
}

Bytes OtherFrameContent(std::string_view destination, std::string_view source, int infoLength,
                        std::uint8_t fill) {
    // 17 header bytes plus the information field, all set to `fill`; the header is then written
    // over, so only the information field keeps `fill`. Both SSIDs are 0.
    Bytes content(static_cast<std::size_t>(17 + infoLength), fill);
    content[0] = 0x00;
    WriteAddress(content, 2, destination, 0);
    WriteAddress(content, 9, source, 0);
    content[15] = 0x03;
    content[16] = 0xF0;
    return content;
}

}  // namespace keldar
