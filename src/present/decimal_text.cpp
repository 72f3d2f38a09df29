#include "decimal_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace keldar {

namespace {

constexpr int kSignificantDigits = 15;

std::string NonFiniteText(double v) {
    if (std::isnan(v)) {
        return "NaN";
    }
    return v < 0 ? "-Infinity" : "Infinity";
}

// Adds one to the decimal number in `digits`, which may grow by a digit ("99" -> "100").
void IncrementDigits(std::string& digits) {
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    digits.insert(digits.begin(), '1');
}

// Hundredths written with the separator before the last two digits: 5 -> "0.05".
void AppendHundredthsText(std::string& out, std::uint64_t hundredths, bool negative,
                          char separator) {
    // At least three digits, so one stands before the separator.
    char digits[24] = {'0', '0'};
    char* first = digits + 2;
    char* end = std::to_chars(first, digits + sizeof digits, hundredths).ptr;
    if (end - first < 3) {
        first = end - 3;
    }
    if (negative && hundredths != 0) {
        out.push_back('-');
    }
    out.append(first, end - 2);
    out.push_back(separator);
    out.append(end - 2, end);
}

// For values of everyday size, rounding the value itself gives the same hundredths as
// rounding its 15-digit decimal form, unless the value lies right at a half: the 15-digit
// form is within 5e-9 of a value below 1e6, and the halves are kept 1e-8 away.
bool QuickHundredths(double magnitude, std::uint64_t& hundredths) {
    if (magnitude >= 1e6) {
        return false;
    }
    double scaled = magnitude * 100;
    double whole = std::floor(scaled);
    double fraction = scaled - whole;
    if (std::fabs(fraction - 0.5) < 1e-6) {
        return false;
    }
    hundredths = static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
    return true;
}

}  // namespace

std::string TwoDecimalsText(double v, char separator) {
    std::string text;
    AppendTwoDecimalsText(text, v, separator);
    return text;
}

void AppendTwoDecimalsText(std::string& out, double v, char separator) {
    if (!std::isfinite(v)) {
        out += NonFiniteText(v);
        return;
    }
    if (std::uint64_t hundredths = 0; QuickHundredths(std::fabs(v), hundredths)) {
        AppendHundredthsText(out, hundredths, v < 0, separator);
        return;
    }
    // The 15 significant digits d0.d1...d14 and the power of ten of d0.
    char scientific[40];
    auto end = std::to_chars(scientific, scientific + sizeof scientific, std::fabs(v),
                             std::chars_format::scientific, kSignificantDigits - 1)
                   .ptr;
    std::string mantissa;
    const char* p = scientific;
    for (; p != end && *p != 'e'; ++p) {
        if (*p != '.') {
            mantissa.push_back(*p);
        }
    }
    int exponent = 0;
    std::from_chars(p + 1 + (p[1] == '+'), end, exponent);

    // Digits down to the hundredths place: d_i stands for 10^(exponent - i).
    int keep = exponent + 3;
    std::string hundredths;  // the rounded magnitude times 100, as decimal digits
    if (keep >= kSignificantDigits) {
        hundredths =
            mantissa + std::string(static_cast<std::size_t>(keep - kSignificantDigits), '0');
    } else if (keep >= 0) {
        hundredths = mantissa.substr(0, static_cast<std::size_t>(keep));
        if (mantissa[static_cast<std::size_t>(keep)] >= '5') {
            IncrementDigits(hundredths);
        }
    }
    auto first = hundredths.find_first_not_of('0');
    bool zero = first == std::string::npos;
    hundredths = zero ? "" : hundredths.substr(first);
    if (hundredths.size() < 3) {
        hundredths.insert(0, 3 - hundredths.size(), '0');
    }
    hundredths.insert(hundredths.end() - 2, separator);
    if (v < 0 && !zero) {
        hundredths.insert(hundredths.begin(), '-');
    }
    out += hundredths;
}

std::string WholeNumberText(double v) {
    std::string text;
    AppendWholeNumberText(text, v);
    return text;
}

void AppendWholeNumberText(std::string& out, double v) {
    if (!std::isfinite(v)) {
        out += NonFiniteText(v);
        return;
    }
    // nearbyint rounds halves to even in the default rounding mode; adding 0.0 turns -0 into 0.
    double whole = std::nearbyint(v) + 0.0;
    char text[400];
    char* end;
    if (std::fabs(whole) < 9e18) {
        end = std::to_chars(text, text + sizeof text, static_cast<std::int64_t>(whole)).ptr;
    } else {
        end = std::to_chars(text, text + sizeof text, whole, std::chars_format::fixed, 0).ptr;
    }
    out.append(text, end);
}

std::string PlainDecimalText(double v, char separator) {
    if (!std::isfinite(v)) {
        return NonFiniteText(v);
    }
    char text[40];
    auto end = std::to_chars(text, text + sizeof text, v + 0.0, std::chars_format::general,
                             kSignificantDigits)
                   .ptr;
    std::string result(text, end);
    for (char& c : result) {
        if (c == '.') {
            c = separator;
        }
    }
    return result;
}

std::string FullPrecisionText(double v) {
    std::string text;
    AppendFullPrecisionText(text, v);
    return text;
}

void AppendFullPrecisionText(std::string& out, double v) {
    // to_chars with a precision writes exactly what printf's "%.17g" writes.
    char text[40];
    auto end = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 17).ptr;
    out.append(text, end);
}

}  // namespace keldar
