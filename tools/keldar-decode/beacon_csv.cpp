/*
 * Turns the decoding state's stored beacons into CSV text: a header built from the parameter
 * catalogue, then one row per beacon with its number, its cleaned timestamp and every parameter
 * value, either as displayed or at full precision. Stored Latin-1 text is converted to UTF-8, and
 * a field is quoted only when it holds a comma, quote or line break.
 */
#include "beacon_csv.h"

#include "byte_helpers.h"
#include "decimal_text.h"
#include "parameter_catalogue.h"
#include "parameter_format.h"

namespace keldar {

// Each byte from 0x80 up becomes two UTF-8 bytes: 0xE9 gives 0xC0|3 = C3 and 0x80|0x29 = A9. Bytes
// below 0x80 are copied as they are.
std::string Latin1ToUtf8(std::string_view latin1) {
    std::string utf8;
    utf8.reserve(latin1.size());
    for (char c : latin1) {
        auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            utf8.push_back(c);
        } else {
            utf8.push_back(static_cast<char>(0xC0 | (b >> 6)));
            utf8.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        }
    }
    return utf8;
}

namespace {

// A field is left bare unless it holds a comma, a quote, CR or LF. Otherwise it is wrapped in
// quotes and each inner quote is doubled, so a"b is written as "a""b".
void AppendField(std::string& out, std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out.append(field);
        return;
    }
    out.push_back('"');
    for (char c : field) {
        if (c == '"') {
            out.push_back('"');
        }
        out.push_back(c);
    }
    out.push_back('"');
}

// The stored text without the TAB a timestamp record starts with and without trailing
// control characters and blanks.
std::string_view TimestampField(std::string_view stored) {
    if (!stored.empty() && stored.front() == '\t') {
        stored.remove_prefix(1);
    }
    // The comparison runs on unsigned bytes, so it strips spaces and control codes but keeps
    // Latin-1 letters such as 0xE9 at the end.
    while (!stored.empty() && static_cast<unsigned char>(stored.back()) <= 32) {
        stored.remove_suffix(1);
    }
    return stored;
}

}  // namespace

std::string BeaconTableCsv(const DecodingState& state, CsvValues values) {
    std::string csv = "Beacon,Timestamp";
    for (const ParameterInfo& p : ParameterCatalogue()) {
        std::string caption(p.caption);
        if (!p.unit.empty()) {
            caption += " [";
            caption += p.unit;
            caption += ']';
        }
        csv.push_back(',');
        AppendField(csv, caption);
    }
    csv.push_back('\n');

    // This reserves about 240 bytes per row as an estimate. A longer row only makes the string
    // grow.
    csv.reserve(csv.size() + static_cast<std::size_t>(state.BeaconCount) * 240);
    for (int n = 1; n <= state.BeaconCount; ++n) {
        const BeaconRecord& record = state.Table.At(n);
        AppendDecimal(csv, n);
        csv.push_back(',');
        AppendField(csv, Latin1ToUtf8(TimestampField(record.Timestamp)));
        for (int k = 1; k <= kParameterCount; ++k) {
            csv.push_back(',');
            // Values are appended without AppendField, so they are never quoted.
            csv += values == CsvValues::Displayed ? FormatParameterValue(k, record.Value(k))
                                                  : FullPrecisionText(record.Value(k));
        }
        csv.push_back('\n');
    }
    return csv;
}

}  // namespace keldar
