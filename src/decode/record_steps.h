#pragma once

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

}  // namespace keldar
