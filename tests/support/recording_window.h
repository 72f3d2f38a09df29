#pragma once

#include <string>
#include <vector>

#include "window_operations.h"

namespace keldar::testing {

// Records every window operation of a decode pass, in order, as readable text.
class RecordingWindow : public WindowOperations {
public:
    std::vector<std::string> calls;  // every operation, in order
    std::vector<std::string> frameLog;
    std::vector<std::string> beaconLog;
    std::string hexDump;
    int pumps = 0;
    int stopAfterPumps = -1;  // PumpEvents answers false from this pump on (-1: never)
    KeptLogs kept = kAllLogs;

    void ClearValueBoxes() override { calls.push_back("ClearValueBoxes"); }
    void SetBusyCursor(bool on) override { calls.push_back(on ? "Busy on" : "Busy off"); }
    KeptLogs LogsKept() const override { return kept; }
    void AppendFrameLog(std::string_view line) override {
        frameLog.emplace_back(line);
        calls.push_back("FrameLog " + std::string(line));
    }
    void AppendBeaconLog(std::string_view line) override {
        beaconLog.emplace_back(line);
        calls.push_back("BeaconLog " + std::string(line));
    }
    void AppendHexDump(std::string_view line) override {
        hexDump.append(line);
        hexDump.append("\r\n");
        calls.push_back("HexDump");
    }
    bool PumpEvents() override {
        ++pumps;
        calls.push_back("Pump");
        return stopAfterPumps < 0 || pumps < stopAfterPumps;
    }
};

}  // namespace keldar::testing
