// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

#include "beacon_table.h"

namespace keldar {

// The logs a DecodeSink keeps. The pass builds no line for a log that nobody keeps, so a
// caller without logs pays nothing for them.
struct KeptLogs {
    bool frameLog = false;
    bool beaconLog = false;
    bool hexDump = false;
};

inline constexpr KeptLogs kAllLogs{.frameLog = true, .beaconLog = true, .hexDump = true};

// Where a decode pass puts what it finds: a frame log line for every record, a beacon log
// line and a hex line for every beacon, and every beacon stored in the table. The window's
// decode worker, the command-line decoder and the tests each collect them their own way.
//
// Log lines are byte strings: each char is one byte of the capture, to be shown as the
// Latin-1 character of that byte. A byte 0 stays in the line.
class DecodeSink {
public:
    virtual ~DecodeSink() = default;

    // Asked once at the start of a pass: the Append operations of the logs not kept are
    // never called.
    virtual KeptLogs LogsKept() const = 0;
    virtual void AppendFrameLog(std::string_view line) = 0;
    virtual void AppendBeaconLog(std::string_view line) = 0;
    // The hex line of a beacon, without a line end.
    virtual void AppendHexDump(std::string_view line) = 0;
    // Beacon n of the table was stored; called after the beacon's log lines.
    virtual void BeaconStored(int /*n*/, const BeaconRecord& /*record*/) {}
    // Asked as the pass goes, wherever it is (see StopCheckSpacing): true stops the pass at
    // once, without its closing steps.
    virtual bool StopRequested() { return false; }
};

// How often a pass asks its sink whether to stop: after every `checkBytes` bytes of capture,
// a record's steps counting as `recordCost` bytes. So no two questions are further apart than
// a few hundred microseconds of work wherever the pass is: inside a record, a damaged stretch
// or between records.
struct StopCheckSpacing {
    int checkBytes = 16384;
    int recordCost = 256;
};

}  // namespace keldar
