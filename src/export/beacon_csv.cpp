// SPDX-License-Identifier: GPL-3.0-or-later
#include "beacon_csv.h"

#include "byte_helpers.h"
#include "decimal_text.h"
#include "parameter_catalogue.h"
#include "parameter_format.h"
#include "readable_text.h"

namespace keldar {

namespace {

// Appends `field` quoted when it holds a comma or a quote (line ends cannot occur any more:
// they are written as control pictures).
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

}  // namespace

void AppendTimestampText(std::string& out, std::string_view stored) {
    if (!stored.empty() && stored.front() == '\t') {
        stored.remove_prefix(1);
    }
    while (!stored.empty() && static_cast<unsigned char>(stored.back()) <= 32) {
        stored.remove_suffix(1);
    }
    AppendReadableText(out, stored);
}

void AppendCsvHeader(std::string& out) {
    out += "Beacon,Timestamp";
    std::string caption;
    for (const ParameterInfo& p : ParameterCatalogue()) {
        caption = p.caption;
        if (!p.unit.empty()) {
            caption += " [";
            caption += p.unit;
            caption += ']';
        }
        out.push_back(',');
        AppendField(out, caption);
    }
    out.push_back('\n');
}

void AppendCsvRow(std::string& out, long long number, const BeaconRecord& record,
                  CsvValues values) {
    AppendDecimal(out, number);
    out.push_back(',');
    // The timestamp is written in place and quoted afterwards only when it must be.
    const std::size_t start = out.size();
    AppendTimestampText(out, record.Timestamp);
    if (start < out.size() && std::string_view("=+-@\t\r").find(out[start]) != std::string::npos) {
        // Spreadsheets take a field that starts so for a formula: a quote keeps it text.
        out.insert(start, 1, '\'');
    }
    if (std::string_view(out).substr(start).find_first_of(",\"") != std::string_view::npos) {
        std::string field = out.substr(start);
        out.resize(start);
        AppendField(out, field);
    }
    for (int k = 1; k <= kParameterCount; ++k) {
        out.push_back(',');
        if (values == CsvValues::Displayed) {
            AppendParameterValue(out, k, record.Value(k));
        } else {
            AppendFullPrecisionText(out, record.Value(k));
        }
    }
    out.push_back('\n');
}

std::string BeaconTableCsv(const DecodingState& state, CsvValues values) {
    std::string csv;
    AppendCsvHeader(csv);
    csv.reserve(csv.size() + static_cast<std::size_t>(state.BeaconCount) * 240);
    for (int n = 1; n <= state.BeaconCount; ++n) {
        AppendCsvRow(csv, n, state.Table.At(n), values);
    }
    return csv;
}

}  // namespace keldar
