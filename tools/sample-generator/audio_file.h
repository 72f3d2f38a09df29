// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "output_file.h"

namespace keldar {

// The 44-byte header of a WAV file of 16-bit mono PCM holding `dataBytes` bytes of samples.
std::array<std::uint8_t, 44> WavHeader(int sampleRate, std::uint32_t dataBytes);

// Writes 16-bit mono samples, little-endian: a WAV file, or bare samples when the name ends
// in ".s16" (what a modem reading standard input takes). The number of samples is given
// first, so the header leads and everything is written in order: the audio can go to a FIFO
// or a device as well as to a file. A file is written as `OutputFile` writes it, never over
// anything by mistake, and takes its name only in `Commit`.
class AudioFileWriter {
public:
    AudioFileWriter(std::string path, int sampleRate);

    // Opens the output for `totalSamples` samples; fails before anything is created when a
    // WAV file cannot hold that many.
    bool Open(std::uint64_t totalSamples);
    bool Append(std::span<const std::int16_t> samples);
    // Fails, replacing nothing, unless exactly the samples announced were written.
    bool Commit();

    // Why the last step failed: the path and the reason.
    const std::string& Error() const { return m_error; }

private:
    bool Fail(std::string what);
    bool WriteFailed();

    std::string m_path;
    int m_sampleRate;
    bool m_wav;
    OutputFile m_file;
    bool m_open = false;
    std::uint64_t m_announced = 0;
    std::uint64_t m_written = 0;
    std::string m_error;
};

}  // namespace keldar
