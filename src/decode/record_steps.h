#pragma once

#include "decoding_state.h"
#include "window_operations.h"

namespace keldar {

// The steps every assembled record goes through, in order: address texts, the timestamp step,
// the frame log line, and the beacon rule with the beacon's log lines and its table entry.
void ProcessRecord(DecodingState& state, WindowOperations& window, bool endedWithFend);

}  // namespace keldar
