// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "capture_builder.h"
#include "decode_capture_file.h"
#include "decoding_state.h"
#include "recording_sink.h"
#include "temp_capture.h"

namespace keldar::testing {

// Runs one decode pass over `bytes` written to a temporary capture file.
inline DecodeOutcome DecodeBytes(const Bytes& bytes, DecodingState& state, RecordingSink& sink) {
    TempCapture capture(bytes);
    return DecodeCaptureFile(capture.path(), state, sink);
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        Append(all, part);
    }
    return all;
}

inline Bytes Repeat(std::uint8_t b, int count) {
    return Bytes(static_cast<std::size_t>(count), b);
}

// The frame log line's length field (what follows "|  ").
inline int LoggedLength(const std::string& frameLogLine) {
    return std::stoi(frameLogLine.substr(frameLogLine.rfind("|  ") + 3));
}

}  // namespace keldar::testing
