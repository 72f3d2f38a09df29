// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace keldar {

// The text of parameter k's value box for the stored value v, by the parameter's display
// rule. `separator` is the user's decimal separator. k must be 1..27.
std::string FormatParameterValue(int k, double v, char separator = '.');

// The same text appended to `out`.
void AppendParameterValue(std::string& out, int k, double v, char separator = '.');

}  // namespace keldar
