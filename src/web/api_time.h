// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace keldar {

// Seconds since 1970-01-01 00:00 UTC of an ISO 8601 UTC time as the API takes it:
// "YYYY-MM-DD" (its midnight), "YYYY-MM-DDTHH:MMZ", "YYYY-MM-DDTHH:MM:SSZ" or with a fraction of
// up to three digits "YYYY-MM-DDTHH:MM:SS.mmmZ"; "+00:00" may stand for "Z". Nothing for any
// other text or a date the calendar does not have.
std::optional<double> ParseApiTime(std::string_view text);

// "YYYY-MM-DDTHH:MM:SS.mmmZ" of seconds since 1970, rounded to the millisecond.
std::string ApiTimeText(double seconds);

}  // namespace keldar
