// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace keldar {

// Undoes the KISS framing of a live byte stream from a modem, as it arrives in pieces of any
// size. Unlike a capture file, a live stream shares FENDs: a FEND both ends a record and
// starts the next, so C0 A C0 B C0 gives A and B. Empty records (FENDs in a row) are ignored;
// FESC TFEND gives 0xC0 and FESC TFESC 0xDB. Bytes before the first FEND are line noise and
// dropped. No socket involved: the client feeds whatever it read.
class KissDeframer {
public:
    // Content of one record: the command byte followed by the unescaped data bytes.
    using RecordHandler = std::function<void(std::span<const std::uint8_t> content)>;

    // A record longer than this is no frame a modem sends; it is dropped up to the next FEND
    // so memory stays bounded whatever arrives.
    static constexpr std::size_t kMaxRecordBytes = 65536;

    explicit KissDeframer(RecordHandler onRecord);

    void Feed(std::span<const std::uint8_t> bytes);

    // Forgets a record in progress (the connection dropped): the next record starts at the
    // next FEND.
    void Reset();

    // Records dropped because they grew past kMaxRecordBytes.
    std::size_t OversizedRecords() const { return m_oversized; }

private:
    enum class Phase { BeforeFirstFend, InsideRecord, Oversized };

    RecordHandler m_onRecord;
    std::vector<std::uint8_t> m_record;
    Phase m_phase = Phase::BeforeFirstFend;
    bool m_escape = false;
    std::size_t m_oversized = 0;
};

}  // namespace keldar
