#include "record_steps.h"

#include <limits>

#include "beacon_decoder.h"
#include "frame_annotation.h"

namespace keldar {

void ProcessRecord(DecodingState& state, WindowOperations& window, bool endedWithFend) {
    const FrameBuffer& frame = state.Frame;
    std::string destination = AddressText(frame, kDestinationFirst);
    std::string source = AddressText(frame, kSourceFirst);

    if (frame(1) == kTimestampCommand) {
        state.CurrentTimestamp = TimestampText(frame, state.FrameLength, endedWithFend);
    }
    window.AppendFrameLog(FrameLogLine(destination, source, state.FrameLength));

    if (!IsBeacon(state, endedWithFend)) {
        return;
    }
    // The count stops at the largest number it can hold. A beacon past it is still logged,
    // but has no table entry of its own and overwrites none.
    bool stored = state.BeaconCount < std::numeric_limits<std::int16_t>::max();
    if (stored) {
        ++state.BeaconCount;
    }
    window.AppendBeaconLog(BeaconLogLine(source, state.FrameLength));
    window.AppendHexDump(HexLine(frame, state.FrameLength));
    if (stored) {
        BeaconRecord& record = state.Table.Entry(state.BeaconCount);
        record.Timestamp = state.CurrentTimestamp;
        DecodeBeaconValues(frame, record);
    }
}

}  // namespace keldar
