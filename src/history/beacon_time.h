// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace keldar {

// A beacon's place on the time axis: the digits of its UTC time "YYYY-MM-DD HH:MM:SS.mmm" read
// as one number YYYYMMDDhhmmssmmm. Numbers compare as the texts do, and the text comes back
// digit for digit, also for a date the calendar does not have.
using BeaconTime = std::int64_t;

// The time of a beacon stored under `timestamp` (the text of its timestamp record): present
// exactly when the JSON output gives the beacon a "utc", that is when the text without its
// leading TAB and trailing codes 0-32 reads "YYYY-MM-DD HH:MM:SS.mmm UTC".
std::optional<BeaconTime> BeaconTimeOf(std::string_view timestamp);

// Milliseconds since 1970-01-01 00:00 UTC, for spans between beacons. A field past its range
// (month 13, 31 April, minute 75) counts on into the next, as a calendar that rolls over does.
std::int64_t UtcMilliseconds(BeaconTime time);

// "YYYY-MM-DDTHH:MM:SS.mmmZ", the JSON output's "utc".
std::string IsoText(BeaconTime time);

}  // namespace keldar
