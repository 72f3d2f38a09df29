// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>
#include <string>

#include "capture_export.h"

namespace keldar {

// keldar-decode --passes: reads each capture on its own and writes the passes of all their
// beacons as JSON Lines (AppendPassJsonLine), then the count of beacons without a time and of
// duplicates when either is not 0; nothing at all for captures without a beacon. Captures that
// could not be read are reported in the order given; the others still give their passes.
ExportOutcome ExportPasses(std::span<const std::string> captures, int gapSeconds, TextSink& sink,
                           const ProblemReport& report,
                           CaptureFileKinds kinds = CaptureFileKinds::Any);

}  // namespace keldar
