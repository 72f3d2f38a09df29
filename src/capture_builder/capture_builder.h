// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace keldar {

using Bytes = std::vector<std::uint8_t>;

// A KISS record: FEND, the content with FEND and FESC escaped, FEND.
Bytes KissRecord(std::span<const std::uint8_t> content);

// Appends the bytes to a capture under construction.
void Append(Bytes& capture, std::span<const std::uint8_t> bytes);

// A text timestamp record's content: command byte 9 and the text.
Bytes TextTimestampContent(std::string_view text);

// A gr-satellites timestamp record's content: command byte 9 and 8 bytes of big-endian
// milliseconds since 1970-01-01 00:00 UTC.
Bytes BinaryTimestampContent(std::uint64_t milliseconds);

// The 271 content bytes of a telemetry beacon (KISS command byte and 270-byte AX.25 frame),
// written at record positions: position 1 is the command byte, 2..7 the destination, 8 its
// SSID byte, 9..14 the source, 15 its SSID byte, 16 and 17 control and protocol identifier.
class BeaconBuilder {
public:
    static constexpr int kContentLength = 271;

    BeaconBuilder(std::string_view destination = "KELDAR", int destinationSsid = 0,
                  std::string_view source = "KLD1", int sourceSsid = 1);

    BeaconBuilder& Byte(int position, std::uint8_t value);
    BeaconBuilder& U16(int position, std::uint16_t value);
    BeaconBuilder& S16(int position, std::int16_t value);
    BeaconBuilder& U32(int position, std::uint32_t value);

    const Bytes& Content() const { return m_content; }
    Bytes Record() const { return KissRecord(m_content); }

private:
    Bytes m_content;
};

// Another AX.25 frame's content (command byte 0), `infoLength` bytes of information field.
Bytes OtherFrameContent(std::string_view destination, std::string_view source, int infoLength,
                        std::uint8_t fill);

// Writes the address field for a call sign (up to six characters, blank padded) and an SSID
// at positions first..first+6 of `content` (1-based).
void WriteAddress(Bytes& content, int first, std::string_view call, int ssid);

}  // namespace keldar
