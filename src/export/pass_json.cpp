// SPDX-License-Identifier: GPL-3.0-or-later
#include "pass_json.h"

#include "beacon_json.h"
#include "byte_helpers.h"
#include "parameter_catalogue.h"

namespace keldar {

void AppendPassJsonLine(std::string& out, const PassSummary& pass) {
    out += "{\"pass\":";
    AppendDecimal(out, pass.number);
    out += ",\"start\":\"";
    out += IsoText(pass.start);
    out += "\",\"end\":\"";
    out += IsoText(pass.end);
    out += "\",\"beacons\":";
    AppendDecimal(out, pass.beacons);
    out += ",\"values\":{";
    for (const ParameterInfo& parameter : ParameterCatalogue()) {
        // The parameter with index 1 is taken as the first: every other caption gets a leading
        // comma, which keeps the object valid JSON.
        if (parameter.index > 1) {
            out.push_back(',');
        }
        // Captions are plain ASCII without quotes or backslashes.
        out.push_back('"');
        out += parameter.caption;
        out += "\":{\"min\":";
        // pass.values is indexed by the catalogue index itself, so index 3 reads values[3].
        const ValueSummary& value = pass.values[static_cast<std::size_t>(parameter.index)];
        AppendJsonNumber(out, value.min);
        out += ",\"max\":";
        AppendJsonNumber(out, value.max);
        out += ",\"mean\":";
        // The mean comes from PassSummary::Mean rather than a stored field.
        AppendJsonNumber(out, pass.Mean(parameter.index));
        out.push_back('}');
    }
    // Closes the values object and the pass object, then ends the line.
    out += "}}\n";
}

// ExportPasses writes this line only when either count is non-zero.
void AppendPassTallyLine(std::string& out, long long withoutTime, long long duplicates) {
    out += "{\"without_time\":";
    AppendDecimal(out, withoutTime);
    out += ",\"duplicates\":";
    AppendDecimal(out, duplicates);
    out += "}\n";
}

}  // namespace keldar
