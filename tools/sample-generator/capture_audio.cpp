// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture_audio.h"

#include "audio_file.h"

namespace keldar {

DataFrameReader::DataFrameReader()
    : m_deframer([this](std::span<const std::uint8_t> content) {
          // The deframer hands over no empty record, so the command byte is there.
          if (m_stopped || (content[0] & 0x0F) != 0) {
              return;
          }
          if (!(*m_handler)(Bytes(content.begin() + 1, content.end()))) {
              m_stopped = true;
          }
      }) {}

bool DataFrameReader::Feed(std::span<const std::uint8_t> piece, const FrameHandler& handler) {
    if (!m_stopped) {
        m_handler = &handler;
        m_deframer.Feed(piece);
        m_handler = nullptr;
    }
    return !m_stopped;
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
