// SPDX-License-Identifier: GPL-3.0-or-later
#include "timed_beacons.h"

#include <limits>

#include "decode_capture_file.h"

namespace keldar {

namespace {

// The sink of a pass that hands on every beacon with a time.
class TimedBeaconVisitor : public DecodeSink {
public:
    TimedBeaconVisitor(const DecodingState& state,
                       const std::function<void(BeaconTime, const DecodingState&)>& visit)
        : m_state(state), m_visit(visit) {}

    // The beacon log is the pass's one call per beacon, made while the frame and the current
    // timestamp are that beacon's.
    KeptLogs LogsKept() const override { return {.beaconLog = true}; }
    void AppendFrameLog(std::string_view) override {}
    void AppendBeaconLog(std::string_view) override {
        if (auto time = BeaconTimeOf(m_state.CurrentTimestamp)) {
            m_visit(*time, m_state);
        }
    }
    void AppendHexDump(std::string_view) override {}

private:
    const DecodingState& m_state;
    const std::function<void(BeaconTime, const DecodingState&)>& m_visit;
};

}  // namespace

bool VisitTimedBeacons(const std::string& path, DecodingState& scratch,
                       const std::function<void(BeaconTime, const DecodingState&)>& visit,
                       std::string& error) {
    scratch.Frame = FrameBuffer{};
    scratch.FrameLength = 0;
    scratch.EscapePending = false;
    scratch.CurrentTimestamp.clear();
    StartOpenCommand(scratch);
    TimedBeaconVisitor window(scratch, visit);
    const DecodeOutcome outcome = DecodeCaptureFile(
        path, scratch, window, {.checkBytes = std::numeric_limits<int>::max() / 2},
        kCaptureBlockBytes, CaptureFileKinds::RegularOnly);
    error = outcome.error;
    return outcome.readCompletely;
}

}  // namespace keldar
