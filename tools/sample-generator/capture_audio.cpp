#include "capture_audio.h"

#include "audio_file.h"
#include "capture_scanner.h"

namespace keldar {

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

bool WriteSampleAudio(const SampleRecipe& recipe, const std::string& path, std::string& error) {
    const AudioOptions options{.seed = recipe.seed};
    G3ruhModulator modulator(options);
    // The quiet after the last frame lets a receiver finish that frame before the audio ends.
    const int quietAtEnd = options.sampleRate / 10;

    // Each pass reads the capture through a reader of its own, handing every frame to `take`.
    auto eachFrame = [&](const DataFrameReader::FrameHandler& take) {
        DataFrameReader reader;
        return WriteSampleCapture(
            recipe, [&](std::span<const std::uint8_t> piece) { return reader.Feed(piece, take); });
    };
    std::uint64_t samples = static_cast<std::uint64_t>(quietAtEnd);
    eachFrame([&](const Bytes& frame) {
        samples += modulator.TransmissionSamples(frame);
        return true;
    });

    AudioFileWriter file(path, options.sampleRate);
    const bool ok =
        file.Open(samples) &&
        eachFrame([&](const Bytes& frame) { return file.Append(modulator.Transmission(frame)); }) &&
        file.Append(modulator.Quiet(quietAtEnd)) && file.Commit();
    if (!ok) {
        error = file.Error();
    }
    return ok;
}

}  // namespace keldar
