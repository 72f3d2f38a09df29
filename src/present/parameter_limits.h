// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "beacon_table.h"

namespace keldar {

// Where a value stands against its parameter's limits.
enum class LimitLevel { Within, YellowLow, YellowHigh, RedLow, RedHigh };

// The limits of one parameter; a limit not set is empty.
struct ParameterLimit {
    std::optional<double> redLow;
    std::optional<double> yellowLow;
    std::optional<double> yellowHigh;
    std::optional<double> redHigh;

    bool Any() const { return redLow || yellowLow || yellowHigh || redHigh; }
    // Red before yellow: a value below the red low limit is RedLow, also when it is below the
    // yellow one too. A value on a limit is within it.
    LimitLevel Level(double value) const;
};

// A line of limits.ini that was ignored, and why.
struct LimitProblem {
    int line = 0;  // 1-based
    std::string reason;
};

// The limits of the 27 parameters from the text of a limits.ini: one line per parameter,
// "Battery Voltage = 6.2 6.6 8.3 8.5" (red low, yellow low, yellow high, red high; "-" for a
// limit not set), the caption as the catalogue spells it; "#" starts a comment, blank lines
// are allowed. A malformed line is ignored and listed among the problems.
class ParameterLimits {
public:
    static ParameterLimits Parse(std::string_view text, std::vector<LimitProblem>& problems);

    // Parameter k, 1..27.
    const ParameterLimit& Of(int k) const { return m_limits[static_cast<std::size_t>(k)]; }
    bool Empty() const;

private:
    std::array<ParameterLimit, kParameterCount + 1> m_limits{};
};

// "limits.ini, line 3: <reason>" for the one report of a problem.
std::string LimitProblemText(std::string_view file, const LimitProblem& problem);

// The limits of the file `path`; none when there is no such file. A file that cannot be read
// or is larger than 1 MiB gives none and one line in `problems` ("PATH: reason"), a malformed
// line one line each (LimitProblemText).
ParameterLimits ReadParameterLimits(const std::string& path, std::vector<std::string>& problems);

}  // namespace keldar
