// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "pass_statistics.h"

namespace keldar {

// One pass as a line of JSON Lines, ending with LF, no blanks outside strings:
//   {"pass":N,"start":U,"end":U,"beacons":N,"values":{CAPTION:{"min":V,"max":V,"mean":V},...}}
// U the "utc" of the pass's first and last beacon, the captions in catalogue order and the
// numbers written as the beacon lines write theirs.
void AppendPassJsonLine(std::string& out, const PassSummary& pass);

// The closing line {"without_time":N,"duplicates":M}.
void AppendPassTallyLine(std::string& out, long long withoutTime, long long duplicates);

}  // namespace keldar
