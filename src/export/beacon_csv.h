// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

#include "beacon_table.h"
#include "decoding_state.h"

namespace keldar {

enum class CsvValues {
    Displayed,      // the value boxes' texts, with "." as decimal separator
    FullPrecision,  // every digit of the stored double
};

// The CSV of beacons (RFC 4180 quoting, LF line ends): the header "Beacon,Timestamp," and the
// 27 captions, each followed by " [unit]" where it has a unit; then one row per beacon.
// Text fields are UTF-8 with control pictures for codes 0-31 other than TAB, so a row is
// always one line, and U+FFFD for the C1 codes. A text field that would start with "=", "+",
// "-", "@" or TAB, which spreadsheets take for a formula, starts with "'" (inside the quotes
// when it is quoted).
void AppendCsvHeader(std::string& out);
void AppendCsvRow(std::string& out, long long number, const BeaconRecord& record, CsvValues values);

// The stored beacons 1..BeaconCount, header first.
std::string BeaconTableCsv(const DecodingState& state, CsvValues values);

// The timestamp as the CSV's field shows it: the stored text without the TAB a timestamp
// record starts with and without trailing codes 0-32, as readable UTF-8.
void AppendTimestampText(std::string& out, std::string_view stored);

}  // namespace keldar
