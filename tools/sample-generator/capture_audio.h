// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "capture_builder.h"
#include "g3ruh_audio.h"
#include "kiss_deframer.h"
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

    DataFrameReader();
    DataFrameReader(const DataFrameReader&) = delete;
    DataFrameReader& operator=(const DataFrameReader&) = delete;

    // Hands every frame completed by `piece` to `handler`; once the handler returns false, no
    // more frames are handed over and Feed returns false.
    bool Feed(std::span<const std::uint8_t> piece, const FrameHandler& handler);

private:
    KissDeframer m_deframer;                  // calls back into this reader
    const FrameHandler* m_handler = nullptr;  // the handler of the Feed under way
    bool m_stopped = false;
};

// The frames of a whole capture.
std::vector<Bytes> CaptureDataFrames(std::span<const std::uint8_t> capture);

// Writes the frames of the capture `recipe` generates as 9600 baud G3RUH receiver audio to
// `path` (WAV, or bare 16-bit samples for a name ending in ".s16"): one transmission per
// frame, receiver noise after the last. The capture is generated twice, once to count the
// samples for the header and once to write them, so memory stays that of one frame whatever
// the capture's size. On failure `error` says why.
bool WriteSampleAudio(const SampleRecipe& recipe, const std::string& path, std::string& error);

}  // namespace keldar
