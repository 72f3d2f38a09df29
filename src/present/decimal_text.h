// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace keldar {

// Number-to-text conversions of the value boxes and the chart. `separator` is the decimal
// separator of the user's number settings ("." on the command line).

// Rounded to two places as a decimal: the value's 15-significant-digit decimal form is
// rounded half away from zero, so 0.125 -> "0.13", 2.675 -> "2.68", 1.005 -> "1.01".
// A "-" appears only when the rounded result is below zero (-0.004 -> "0.00").
std::string TwoDecimalsText(double v, char separator = '.');

// Rounded to a whole number, an exact half going to the even neighbour; plain digits.
std::string WholeNumberText(double v);

// The shortest decimal form with at most 15 significant digits and no trailing zeros.
std::string PlainDecimalText(double v, char separator = '.');
constexpr int kPlainSignificantDigits = 15;

// Every significant digit: C's "%.17g", which reads back to the same double.
std::string FullPrecisionText(double v);

// The same texts appended to `out`, for writers of many values (the command-line decoder's
// tables), which then build no temporary strings.
void AppendTwoDecimalsText(std::string& out, double v, char separator = '.');
void AppendWholeNumberText(std::string& out, double v);
void AppendFullPrecisionText(std::string& out, double v);

}  // namespace keldar
