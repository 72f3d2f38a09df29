// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "decode_sink.h"
#include "decoding_state.h"

namespace keldar {

// The steps every assembled record goes through, in order: address texts, the timestamp step,
// the frame log line, and the beacon rule with the beacon's log lines and its table entry.
// Keeps its text buffers from record to record, so a pass allocates next to nothing.
class RecordSteps {
public:
    RecordSteps(DecodingState& state, DecodeSink& sink);

    void Process(bool endedWithFend);

private:
    DecodingState& m_state;
    DecodeSink& m_sink;
    KeptLogs m_kept;
    std::string m_destination;
    std::string m_source;
    std::string m_line;
};

// Puts a record that was deframed elsewhere (a live modem's), given as its content (command
// byte first, unescaped), into the state's frame buffer exactly as the capture scanner
// assembles the same record ended by its FEND: the content at positions 1 on, the FEND after
// it, every position past that left as it was. RecordSteps::Process(true) then processes it.
void AssembleDeframedRecord(DecodingState& state, std::span<const std::uint8_t> content);

}  // namespace keldar
