#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "audio_file.h"
#include "capture_builder.h"
#include "g3ruh_audio.h"
#include "sample_capture.h"

namespace keldar {

// Finds the AX.25 frames of a capture's data records, in order, in a capture fed in pieces
// of any size: what a modem heard to write it. Records are read as a modem's live KISS
// stream is (a FEND ends one record and starts the next; empty records are ignored); those
// whose command byte has low nibble 0 are data records, and a frame is a record's bytes
// after the command byte. Timestamp records and other commands carry no frame.
class DataFrameReader {
public:
    using FrameHandler = std::function<bool(const Bytes& frame)>;

    // Hands every frame completed by `piece` to `handler`; stops and returns false as soon as
    // the handler does.
    bool Feed(std::span<const std::uint8_t> piece, const FrameHandler& handler);

private:
    Bytes m_record;
    bool m_escaped = false;
};

// The frames of a whole capture.
std::vector<Bytes> CaptureDataFrames(std::span<const std::uint8_t> capture);

// Writes a capture's frames, fed in pieces, as 9600 baud G3RUH receiver audio to `path` (WAV,
// or bare 16-bit samples for a name ending in ".s16"): one transmission per frame, receiver
// noise after the last. Memory stays that of one frame whatever the capture's size.
class CaptureAudioWriter {
public:
    CaptureAudioWriter(const std::string& path, const AudioOptions& options);

    bool Open() { return m_file.Open(); }
    bool Feed(std::span<const std::uint8_t> capturePiece);
    bool Commit();

    const std::string& Error() const { return m_file.Error(); }

private:
    AudioOptions m_options;
    G3ruhModulator m_modulator;
    AudioFileWriter m_file;
    DataFrameReader m_reader;
};

// The audio of the capture `recipe` generates, written to `path`; `error` says why not.
bool WriteSampleAudio(const SampleRecipe& recipe, const std::string& path, std::string& error);

}  // namespace keldar
