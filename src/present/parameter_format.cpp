// SPDX-License-Identifier: GPL-3.0-or-later
#include "parameter_format.h"

#include "decimal_text.h"
#include "parameter_catalogue.h"

namespace keldar {

std::string FormatParameterValue(int k, double v, char separator) {
    // Each rule maps to one writer; the name rules compare exactly, so only the listed codes get
    // names.
    switch (Parameter(k).rule) {
        case DisplayRule::WholeNumber:
            return WholeNumberText(v);
        case DisplayRule::TwoDecimals:
            return TwoDecimalsText(v, separator);
        case DisplayRule::SpacecraftModeName:
            // Mode 3 and any fractional value such as 1.5 are not named and fall through to the
            // plain decimal form, so 3 gives "3".
            if (v == 0)
                return "UNKNOWN";
            if (v == 1)
                return "PHOENIX";
            if (v == 2)
                return "SAFE";
            if (v == 4)
                return "SCIENCE";
            return PlainDecimalText(v, separator);
        case DisplayRule::PointingModeName:
            if (v == 0)
                return "COARSE";
            if (v == 1)
                return "FINE";
            return PlainDecimalText(v, separator);
        case DisplayRule::TrueFalse:
            // Any non-zero value counts as true, NaN included, since NaN != 0 holds.
            return v != 0 ? "True" : "False";
    }
    // Reached only when `rule` holds a value outside the enumerators.
    return {};
}

void AppendParameterValue(std::string& out, int k, double v, char separator) {
    // The numeric and true/false rules append directly, with no temporary string; the name rules
    // reuse FormatParameterValue so both functions give the same text.
    switch (Parameter(k).rule) {
        case DisplayRule::WholeNumber:
            AppendWholeNumberText(out, v);
            return;
        case DisplayRule::TwoDecimals:
            AppendTwoDecimalsText(out, v, separator);
            return;
        case DisplayRule::TrueFalse:
            out += v != 0 ? "True" : "False";
            return;
        case DisplayRule::SpacecraftModeName:
        case DisplayRule::PointingModeName:
            out += FormatParameterValue(k, v, separator);
            return;
    }
}

}  // namespace keldar
