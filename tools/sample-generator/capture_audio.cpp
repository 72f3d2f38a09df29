#include "capture_audio.h"

namespace keldar {

namespace {
constexpr std::uint8_t kFend = 0xC0, kFesc = 0xDB, kTfend = 0xDC, kTfesc = 0xDD;
}

bool DataFrameReader::Feed(std::span<const std::uint8_t> piece, const FrameHandler& handler) {
    for (std::uint8_t b : piece) {
        if (b == kFend) {
            const bool data = !m_record.empty() && (m_record[0] & 0x0F) == 0;
            Bytes frame = data ? Bytes(m_record.begin() + 1, m_record.end()) : Bytes{};
            m_record.clear();
            m_escaped = false;
            if (data && !handler(frame)) {
                return false;
            }
        } else if (b == kFesc) {
            m_escaped = true;
        } else {
            m_record.push_back(m_escaped && b == kTfend   ? kFend
                               : m_escaped && b == kTfesc ? kFesc
                                                          : b);
            m_escaped = false;
        }
    }
    return true;
}

std::vector<Bytes> CaptureDataFrames(std::span<const std::uint8_t> capture) {
    std::vector<Bytes> frames;
    DataFrameReader().Feed(capture, [&](const Bytes& frame) {
        frames.push_back(frame);
        return true;
    });
    return frames;
}

CaptureAudioWriter::CaptureAudioWriter(const std::string& path, const AudioOptions& options)
    : m_options(options), m_modulator(options), m_file(path, options.sampleRate) {}

bool CaptureAudioWriter::Feed(std::span<const std::uint8_t> capturePiece) {
    return m_reader.Feed(capturePiece, [this](const Bytes& frame) {
        return m_file.Append(m_modulator.Transmission(frame));
    });
}

bool CaptureAudioWriter::Commit() {
    // The quiet after the last frame lets a receiver finish that frame before the audio ends.
    return m_file.Append(m_modulator.Quiet(m_options.sampleRate / 10)) && m_file.Commit();
}

bool WriteSampleAudio(const SampleRecipe& recipe, const std::string& path, std::string& error) {
    CaptureAudioWriter writer(path, {.seed = recipe.seed});
    const bool ok =
        writer.Open() &&
        WriteSampleCapture(
            recipe, [&](std::span<const std::uint8_t> piece) { return writer.Feed(piece); }) &&
        writer.Commit();
    if (!ok) {
        error = writer.Error();
    }
    return ok;
}

}  // namespace keldar
