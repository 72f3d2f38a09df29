// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio_file.h"

#include <cstring>

namespace keldar {

namespace {

// Writes the low byte first (little-endian) whatever the host's byte order, and drops any bits
// above the 16th.
void PutU16(std::uint8_t* at, std::uint32_t v) {
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}

// Low half first, then high half. For example, 0x12345678 becomes 78 56 34 12.
void PutU32(std::uint8_t* at, std::uint32_t v) {
    PutU16(at, v);
    PutU16(at + 2, v >> 16);
}

// The match is case-sensitive, so a name ending in ".S16" gets a WAV file.
bool EndsWith(const std::string& text, std::string_view end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

constexpr std::uint64_t kMaxWavData = 0xFFFFFFFFull - 36;  // the RIFF size field's limit

}  // namespace

std::array<std::uint8_t, 44> WavHeader(int sampleRate, std::uint32_t dataBytes) {
    std::array<std::uint8_t, 44> h{};
    std::memcpy(&h[0], "RIFF", 4);
    // The RIFF size counts everything after its own first 8 bytes: the 36 remaining header bytes
    // plus the data.
    PutU32(&h[4], 36 + dataBytes);
    std::memcpy(&h[8], "WAVEfmt ", 8);
    PutU32(&h[16], 16);  // size of the format chunk
    PutU16(&h[20], 1);   // PCM
    PutU16(&h[22], 1);   // mono
    PutU32(&h[24], static_cast<std::uint32_t>(sampleRate));
    // Two bytes per mono 16-bit sample. For example, 48000 Hz gives 96000.
    PutU32(&h[28], static_cast<std::uint32_t>(sampleRate) * 2);  // bytes per second
    PutU16(&h[32], 2);                                           // bytes per sample frame
    PutU16(&h[34], 16);                                          // bits per sample
    std::memcpy(&h[36], "data", 4);
    PutU32(&h[40], dataBytes);
    return h;
}

AudioFileWriter::AudioFileWriter(std::string path, int sampleRate)
    : m_path(std::move(path)), m_sampleRate(sampleRate), m_wav(!EndsWith(m_path, ".s16")) {}

bool AudioFileWriter::Fail(std::string what) {
    m_error = std::move(what);
    return false;
}

bool AudioFileWriter::Open(std::uint64_t totalSamples) {
    // Checked before m_file.Open, so nothing is created. The limit works out to 2147483629
    // samples, about 12.4 hours at 48000 Hz. Below it, the cast of totalSamples * 2 to 32 bits is
    // exact.
    if (m_wav && totalSamples > kMaxWavData / 2) {
        return Fail(m_path + ": too long for a WAV file (a name ending in .s16 takes any length)");
    }
    std::string error;
    if (!m_file.Open(m_path, error)) {
        return Fail(error);
    }
    m_open = true;
    // Kept for bare .s16 output as well, so both formats check the sample count.
    m_announced = totalSamples;
    if (m_wav) {
        const auto header = WavHeader(m_sampleRate, static_cast<std::uint32_t>(totalSamples * 2));
        if (!m_file.Write({reinterpret_cast<const char*>(header.data()), header.size()})) {
            return WriteFailed();
        }
    }
    return true;
}

bool AudioFileWriter::Append(std::span<const std::int16_t> samples) {
    if (!m_open) {
        return Fail(m_path + ": not open");
    }
    // The total is counted before the check, so a batch that would pass the announced total is
    // refused whole and none of it is written.
    m_written += samples.size();
    if (m_written > m_announced) {
        return Fail(m_path + ": more samples than announced");
    }
    std::string bytes(samples.size() * 2, '\0');
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The cast to uint16 keeps the two's-complement bits, so -1 is written as FF FF.
        PutU16(reinterpret_cast<std::uint8_t*>(&bytes[2 * i]),
               static_cast<std::uint16_t>(samples[i]));
    }
    return m_file.Write(bytes) || WriteFailed();
}

bool AudioFileWriter::WriteFailed() {
    // The writer is marked closed first, so every later Append or Commit fails with "not open".
    m_open = false;
    std::string error;
    m_file.Commit(error);  // reports the write's fault and removes the temporary file
    return Fail(error);
}

bool AudioFileWriter::Commit() {
    if (!m_open) {
        return Fail(m_path + ": not open");
    }
    // The writer is closed before any check, so a writer commits at most once whatever the
    // outcome.
    m_open = false;
    if (m_written != m_announced) {
        // Discarding on a count mismatch leaves nothing at the path, as a WAV header would
        // otherwise announce a wrong length.
        m_file.Discard();
        return Fail(m_path + ": " + std::to_string(m_written) + " samples written, " +
                    std::to_string(m_announced) + " announced");
    }
    std::string error;
    if (!m_file.Commit(error)) {
        return Fail(error);
    }
    return true;
}

}  // namespace keldar
