// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "decode_sink.h"

namespace keldar::testing {

// Records everything a decode pass hands its sink, in order, as readable text.
class RecordingSink : public DecodeSink {
public:
    std::vector<std::string> calls;  // every call, in order
    std::vector<std::string> frameLog;
    std::vector<std::string> beaconLog;
    std::string hexDump;      // each line followed by CR LF
    std::vector<int> stored;  // the table entries stored, in order
    int stopChecks = 0;
    int stopAtCheck = -1;  // StopRequested answers true from this check on (-1: never)
    KeptLogs kept = kAllLogs;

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
    void BeaconStored(int n, const BeaconRecord&) override {
        stored.push_back(n);
        calls.push_back("Stored " + std::to_string(n));
    }
    bool StopRequested() override {
        ++stopChecks;
        calls.push_back("StopCheck");
        return stopAtCheck >= 0 && stopChecks >= stopAtCheck;
    }
};

}  // namespace keldar::testing
