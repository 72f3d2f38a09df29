#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "capture_builder.h"
#include "g3ruh_audio.h"

namespace keldar {

// The AX.25 frames of a capture's data records, in order: what a modem heard to write it.
// Records are read as a modem's live KISS stream is (a FEND ends one record and starts the
// next; empty records are ignored); those whose command byte has low nibble 0 are data
// records, and a frame is a record's bytes after the command byte. Timestamp records and
// other commands carry no frame.
std::vector<Bytes> CaptureDataFrames(std::span<const std::uint8_t> capture);

// Writes the capture's frames as 9600 baud G3RUH receiver audio to `path` (WAV, or bare
// 16-bit samples for a name ending in ".s16"), one transmission per frame, with receiver
// noise before the first and after the last. On failure `error` says why.
bool WriteCaptureAudio(const std::string& path, std::span<const std::uint8_t> capture,
                       const AudioOptions& options, std::string& error);

}  // namespace keldar
