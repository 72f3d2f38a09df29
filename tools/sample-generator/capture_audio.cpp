#include "capture_audio.h"

#include "audio_file.h"

namespace keldar {

namespace {
constexpr std::uint8_t kFend = 0xC0, kFesc = 0xDB, kTfend = 0xDC, kTfesc = 0xDD;
}

std::vector<Bytes> CaptureDataFrames(std::span<const std::uint8_t> capture) {
    std::vector<Bytes> frames;
    Bytes record;
    bool escaped = false;
    for (std::uint8_t b : capture) {
        if (b == kFend) {
            if (!record.empty() && (record[0] & 0x0F) == 0) {
                frames.emplace_back(record.begin() + 1, record.end());
            }
            record.clear();
            escaped = false;
        } else if (b == kFesc) {
            escaped = true;
        } else {
            record.push_back(escaped && b == kTfend ? kFend : escaped && b == kTfesc ? kFesc : b);
            escaped = false;
        }
    }
    return frames;
}

bool WriteCaptureAudio(const std::string& path, std::span<const std::uint8_t> capture,
                       const AudioOptions& options, std::string& error) {
    G3ruhModulator modulator(options);
    AudioFileWriter writer(path, options.sampleRate);
    // The quiet after the last frame lets a receiver finish that frame before the audio ends.
    const int tail = options.sampleRate / 10;
    bool ok = writer.Open();
    for (const Bytes& frame : CaptureDataFrames(capture)) {
        ok = ok && writer.Append(modulator.Transmission(frame));
    }
    ok = ok && writer.Append(modulator.Quiet(tail)) && writer.Commit();
    if (!ok) {
        error = writer.Error();
    }
    return ok;
}

}  // namespace keldar
