// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>
#include <string>
#include <vector>

#include "decode_capture_file.h"
#include "text_sink.h"

namespace keldar {

// What writing the passes met: captures that could not be read (path and reason, in the
// order given) and whether the sink failed.
struct PassOutputOutcome {
    struct Unreadable {
        std::string path;
        std::string reason;
    };
    std::vector<Unreadable> unreadable;
    bool writeFailed = false;
};

// keldar-decode --passes: reads each capture on its own and writes the passes of all their
// beacons as JSON Lines (AppendPassJsonLine), then the count of beacons without a time and
// of duplicates when either is not 0. Nothing at all for captures without a beacon.
PassOutputOutcome WritePasses(std::span<const std::string> captures, int gapSeconds, TextSink& sink,
                              CaptureFileKinds kinds);

}  // namespace keldar
