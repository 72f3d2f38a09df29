#include "audio_file.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace keldar {

namespace {

void PutU16(std::uint8_t* at, std::uint32_t v) {
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}

void PutU32(std::uint8_t* at, std::uint32_t v) {
    PutU16(at, v);
    PutU16(at + 2, v >> 16);
}

bool EndsWith(const std::string& text, const char* end) {
    const std::size_t n = std::strlen(end);
    return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

constexpr std::uint64_t kMaxWavData = 0xFFFFFFFFull - 36;  // the RIFF size field's limit

}  // namespace

std::array<std::uint8_t, 44> WavHeader(int sampleRate, std::uint32_t dataBytes) {
    std::array<std::uint8_t, 44> h{};
    std::memcpy(&h[0], "RIFF", 4);
    PutU32(&h[4], 36 + dataBytes);
    std::memcpy(&h[8], "WAVEfmt ", 8);
    PutU32(&h[16], 16);  // size of the format chunk
    PutU16(&h[20], 1);   // PCM
    PutU16(&h[22], 1);   // mono
    PutU32(&h[24], static_cast<std::uint32_t>(sampleRate));
    PutU32(&h[28], static_cast<std::uint32_t>(sampleRate) * 2);  // bytes per second
    PutU16(&h[32], 2);                                           // bytes per sample frame
    PutU16(&h[34], 16);                                          // bits per sample
    std::memcpy(&h[36], "data", 4);
    PutU32(&h[40], dataBytes);
    return h;
}

AudioFileWriter::AudioFileWriter(std::string path, int sampleRate)
    : m_path(std::move(path)), m_sampleRate(sampleRate), m_wav(!EndsWith(m_path, ".s16")) {}

AudioFileWriter::~AudioFileWriter() {
    if (m_file != nullptr) {
        std::fclose(m_file);
    }
    if (!m_temporary.empty()) {
        std::remove(m_temporary.c_str());
    }
}

bool AudioFileWriter::Fail(const std::string& what) {
    m_error = what;
    return false;
}

bool AudioFileWriter::Open() {
    std::string pattern = m_path + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        return Fail(m_path + ": " + std::strerror(errno));
    }
    m_temporary = name.data();
    // mkstemp gives 0600; the audio is an ordinary file, readable as the umask allows.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    m_file = fdopen(fd, "wb");
    if (m_file == nullptr) {
        close(fd);
        return Fail(m_temporary + ": " + std::strerror(errno));
    }
    if (m_wav) {
        const auto header = WavHeader(m_sampleRate, 0);  // sizes filled in by Commit
        if (std::fwrite(header.data(), 1, header.size(), m_file) != header.size()) {
            return Fail(m_temporary + ": " + std::strerror(errno));
        }
    }
    return true;
}

bool AudioFileWriter::Append(std::span<const std::int16_t> samples) {
    if (m_file == nullptr) {
        return Fail(m_path + ": not open");
    }
    if (m_wav && m_dataBytes + samples.size() * 2 > kMaxWavData) {
        return Fail(m_path + ": too long for a WAV file (write .s16 instead)");
    }
    std::vector<std::uint8_t> bytes(samples.size() * 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        PutU16(&bytes[2 * i], static_cast<std::uint16_t>(samples[i]));
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size()) {
        return Fail(m_temporary + ": " + std::strerror(errno));
    }
    m_dataBytes += bytes.size();
    return true;
}

bool AudioFileWriter::Commit() {
    if (m_file == nullptr) {
        return Fail(m_path + ": not open");
    }
    bool ok = true;
    if (m_wav) {
        const auto header = WavHeader(m_sampleRate, static_cast<std::uint32_t>(m_dataBytes));
        ok = std::fseek(m_file, 0, SEEK_SET) == 0 &&
             std::fwrite(header.data(), 1, header.size(), m_file) == header.size();
    }
    ok = ok && std::fflush(m_file) == 0;
    int error = ok ? 0 : errno;
    if (std::fclose(m_file) != 0 && ok) {
        ok = false;
        error = errno;
    }
    m_file = nullptr;
    if (!ok) {
        return Fail(m_temporary + ": " + std::strerror(error));
    }
    if (std::rename(m_temporary.c_str(), m_path.c_str()) != 0) {
        return Fail(m_path + ": " + std::strerror(errno));
    }
    m_temporary.clear();
    return true;
}

}  // namespace keldar
