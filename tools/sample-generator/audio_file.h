#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace keldar {

// The 44-byte header of a WAV file of 16-bit mono PCM holding `dataBytes` bytes of samples.
std::array<std::uint8_t, 44> WavHeader(int sampleRate, std::uint32_t dataBytes);

// Writes 16-bit mono samples, little-endian: a WAV file, or bare samples when the name ends
// in ".s16" (what a modem reading standard input takes). The samples go to an exclusively
// created temporary file beside `path`, which takes the name only in `Commit`, so a failed
// run leaves no half-written audio and nothing else is ever overwritten by it.
class AudioFileWriter {
public:
    AudioFileWriter(std::string path, int sampleRate);
    ~AudioFileWriter();
    AudioFileWriter(const AudioFileWriter&) = delete;
    AudioFileWriter& operator=(const AudioFileWriter&) = delete;

    bool Open();
    bool Append(std::span<const std::int16_t> samples);
    bool Commit();

    // Why the last step failed: the path and the system's reason.
    const std::string& Error() const { return m_error; }

private:
    bool Fail(const std::string& what);

    std::string m_path;
    std::string m_temporary;
    int m_sampleRate;
    bool m_wav;
    std::FILE* m_file = nullptr;
    std::uint64_t m_dataBytes = 0;
    std::string m_error;
};

}  // namespace keldar
