// SPDX-License-Identifier: GPL-3.0-or-later
#include "parameter_catalogue.h"

#include <array>

namespace keldar {

namespace {

using enum DisplayRule;

constexpr std::array<ParameterInfo, 27> kCatalogue = {{
    {1, "Cmds since boot", "", WholeNumber},
    {2, "CDH Board Temp", "C", TwoDecimals},
    {3, "Comm Board Temp", "C", TwoDecimals},
    {4, "Motherboard Temp", "C", TwoDecimals},
    {5, "EPS Board Temp", "C", TwoDecimals},
    {6, "Battery Voltage", "V", TwoDecimals},
    {7, "SolarPanelMinusY Curr", "mA", TwoDecimals},
    {8, "SolarPanelMinusY Volt", "V", TwoDecimals},
    {9, "SolarPanelPlusX Curr", "mA", TwoDecimals},
    {10, "SolarPanelPlusX Volt", "V", TwoDecimals},
    {11, "SolarPanelPlusY Curr", "mA", TwoDecimals},
    {12, "SolarPanelPlusY Volt", "V", TwoDecimals},
    {13, "SolarPanelMinusY Temp", "C", TwoDecimals},
    {14, "SolarPanelPlusX Temp", "C", TwoDecimals},
    {15, "SolarPanelPlusY Temp", "C", TwoDecimals},
    {16, "BatteryCharge Curr", "mA", TwoDecimals},
    {17, "BatteryDischarge Curr", "mA", TwoDecimals},
    {18, "Battery Temp", "C", TwoDecimals},
    {19, "X-Ray Photometer", "DN", WholeNumber},
    {20, "Sun Rel X-Position", "deg", TwoDecimals},
    {21, "Sun Rel Y-Position", "deg", TwoDecimals},
    {22, "Flight Model", "", WholeNumber},
    {23, "Spacecraft Mode", "", SpacecraftModeName},
    {24, "Pointing Mode", "", PointingModeName},
    {25, "Eclipse", "", TrueFalse},
    {26, "Enable X123", "", TrueFalse},
    {27, "Enable SPS", "", TrueFalse},
}};

}  // namespace

// The span views the static table, so it stays valid for the whole run of the program and never
// needs copying.
std::span<const ParameterInfo> ParameterCatalogue() {
    return kCatalogue;
}

// std::array::operator[] does no bounds check, so k must already be 1..27; for example, k = 1
// reads row 0, "Cmds since boot".
const ParameterInfo& Parameter(int k) {
    return kCatalogue[static_cast<std::size_t>(k - 1)];
}

}  // namespace keldar
