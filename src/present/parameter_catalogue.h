// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>
#include <string_view>

namespace keldar {

// How a stored value becomes the text of its value box.
enum class DisplayRule {
    WholeNumber,
    TwoDecimals,
    SpacecraftModeName,
    PointingModeName,
    TrueFalse
};

struct ParameterInfo {
    int index;  // 1..27, the value number of a beacon record
    std::string_view caption;
    std::string_view unit;  // empty when the parameter has no unit label
    DisplayRule rule;
};

// The 27 telemetry parameters in index order (row i holds parameter i + 1).
std::span<const ParameterInfo> ParameterCatalogue();

// The row of parameter k; k must be 1..27.
const ParameterInfo& Parameter(int k);

}  // namespace keldar
