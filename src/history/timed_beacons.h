// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>

#include "beacon_time.h"
#include "decoding_state.h"

namespace keldar {

// Decodes a capture on its own, as the history reads it (from a fresh decoding state), and
// calls visit(time, state) for every beacon with a time, in file order, while `state` holds
// that beacon: its frame and its timestamp. `scratch` is the working space. Returns false with
// the reason in `error` when the capture cannot be read to its end.
bool VisitTimedBeacons(const std::string& path, DecodingState& scratch,
                       const std::function<void(BeaconTime, const DecodingState&)>& visit,
                       std::string& error);

}  // namespace keldar
