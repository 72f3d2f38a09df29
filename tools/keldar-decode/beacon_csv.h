#pragma once

#include <string>
#include <string_view>

#include "decoding_state.h"

namespace keldar {

enum class CsvValues {
    Displayed,      // the value boxes' texts, with "." as decimal separator
    FullPrecision,  // every digit of the stored double
};

// The stored beacons 1..BeaconCount as CSV (RFC 4180 quoting, LF line ends) with the header
// "Beacon,Timestamp," and the 27 captions, each followed by " [unit]" where it has a unit.
std::string BeaconTableCsv(const DecodingState& state, CsvValues values);

// Text whose chars are Latin-1 bytes, as UTF-8.
std::string Latin1ToUtf8(std::string_view latin1);

}  // namespace keldar
