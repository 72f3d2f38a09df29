// SPDX-License-Identifier: GPL-3.0-or-later
#include "decimal_text.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace keldar {

namespace {

constexpr int kSignificantDigits = 15;

// GCC and Clang have it on every 64-bit target this program is built for.
__extension__ typedef unsigned __int128 Uint128;

// 10^0 to 10^22.
constexpr auto kPowersOfTen = [] {
    std::array<Uint128, 23> powers{};
    powers[0] = 1;
    for (std::size_t i = 1; i < powers.size(); ++i) {
        powers[i] = powers[i - 1] * 10;
    }
    return powers;
}();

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

// Writes n decimal digits of `value` (below 10^n), leading zeros included.
void WriteDigits(char* out, int n, std::uint32_t value) {
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    char* p = out + n;
    while (p - out >= 2) {
        const std::uint32_t pair = value % 100;
        value /= 100;
        p -= 2;
        p[0] = kPairs[2 * pair];
        p[1] = kPairs[2 * pair + 1];
    }
    if (p != out) {
        *out = static_cast<char>('0' + value);
    }
}

// The 17 significant digits of |v| for the magnitudes decoded values have (1e-6 to 2^53):
// |v| times a power of ten, exact in 128 bits, rounded half to even; `exponent` is the power of
// ten of the first digit. Returns false for any other value.
bool SeventeenDigits(double v, Uint128& digits, int& exponent) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    if (biased == 0 || biased == 0x7FF) {
        return false;
    }
    const std::uint64_t mantissa =
        (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const int shift = 1075 - biased;  // |v| = mantissa / 2^shift
    if (shift < 0 || shift >= 127) {
        return false;
    }
    constexpr std::uint64_t kLow = 10000000000000000;  // 10^16: 17 digits from here
    // floor(log10 |v|) from the binary exponent, possibly one too small; corrected below.
    exponent = ((biased - 1023) * 78913) >> 18;
    digits = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int k = 16 - exponent;  // digits = round(|v| * 10^k)
        if (k < 0 || k > 22) {
            return false;
        }
        const Uint128 scaled = mantissa * kPowersOfTen[k];
        digits = shift == 0 ? scaled : scaled >> shift;
        if (shift > 0) {
            const Uint128 rest = scaled & ((static_cast<Uint128>(1) << shift) - 1);
            const Uint128 half = static_cast<Uint128>(1) << (shift - 1);
            if (rest > half || (rest == half && (digits & 1) != 0)) {
                ++digits;
            }
        }
        if (digits >= 10 * static_cast<Uint128>(kLow)) {
            ++exponent;
        } else if (digits < kLow) {
            --exponent;
        } else {
            break;
        }
    }
    return digits >= kLow && digits < 10 * static_cast<Uint128>(kLow);
}

// Writes the 17 digits of SeventeenDigits as "%.17g" does.
void AppendSeventeenDigits(std::string& out, bool negative, Uint128 digits, int exponent) {
    // The text is put together in `buffer` and appended at once.
    char buffer[48];
    char* p = buffer;
    if (negative) {
        *p++ = '-';
    }
    // The 17 digits as 9 and 8, each written by 32-bit steps of two digits.
    char text[24];
    const auto whole = static_cast<std::uint64_t>(digits);
    WriteDigits(text, 9, static_cast<std::uint32_t>(whole / 100000000));
    WriteDigits(text + 9, 8, static_cast<std::uint32_t>(whole % 100000000));
    char* end = text + 17;
    while (end > text + 1 && end[-1] == '0') {
        --end;
    }
    const int count = static_cast<int>(end - text);  // significant digits, 1..17
    const auto copy = [&p](const char* from, const char* to) {
        std::memcpy(p, from, static_cast<std::size_t>(to - from));
        p += to - from;
    };
    if (exponent >= -4 && exponent < 17) {
        if (exponent < 0) {
            *p++ = '0';
            *p++ = '.';
            for (int i = 0; i < -exponent - 1; ++i) {
                *p++ = '0';
            }
            copy(text, end);
        } else if (count <= exponent + 1) {
            copy(text, end);
            for (int i = 0; i < exponent + 1 - count; ++i) {
                *p++ = '0';
            }
        } else {
            copy(text, text + exponent + 1);
            *p++ = '.';
            copy(text + exponent + 1, end);
        }
    } else {
        *p++ = text[0];
        if (count > 1) {
            *p++ = '.';
            copy(text + 1, end);
        }
        *p++ = 'e';
        *p++ = exponent < 0 ? '-' : '+';
        const int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude < 10) {
            *p++ = '0';
        }
        p = std::to_chars(p, buffer + sizeof buffer, magnitude).ptr;
    }
    out.append(buffer, p);
}

// "%.17g" for the magnitudes decoded values have (1e-6 to 2^53). Returns false, writing
// nothing, for any other value.
bool AppendSeventeenDigits(std::string& out, double v) {
    Uint128 digits = 0;
    int exponent = 0;
    if (!SeventeenDigits(v, digits, exponent)) {
        return false;
    }
    AppendSeventeenDigits(out, v < 0, digits, exponent);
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
                             kPlainSignificantDigits)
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
    if (v == 0) {
        out += std::signbit(v) ? "-0" : "0";
        return;
    }
    if (std::fabs(v) < 1e15 && std::trunc(v) == v) {
        // A whole number is written with all its digits and nothing after them.
        char text[24];
        out.append(text, std::to_chars(text, text + sizeof text, static_cast<std::int64_t>(v)).ptr);
        return;
    }
    if (AppendSeventeenDigits(out, v)) {
        return;
    }
    // to_chars with a precision writes exactly what printf's "%.17g" writes, only slower.
    char text[40];
    auto end = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 17).ptr;
    out.append(text, end);
}

}  // namespace keldar
