// SPDX-License-Identifier: GPL-3.0-or-later
#include "api_time.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace keldar {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's days_from_civil).
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
    // Years are counted from March so that the leap day falls at the end of a year; January and
    // February belong to the previous year.
    y -= m <= 2;
    // An era is a 400-year cycle; subtracting 399 makes the division round down for negative
    // years.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // (153 * mp + 2) / 5 is the number of days before month mp of the March-based year: March (mp
    // 0) gives 0, April 31, May 61.
    const unsigned doy = static_cast<unsigned>((153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1);
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe 135080, and 4 * 146097 +
    // 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
    std::int64_t year;
    int month;
    int day;
};

// The inverse of DaysFromCivil: it shifts to the March-based count, splits it into era and day of
// era, then year, day of year and month; a month of 2 or less adds one back to the year.
Civil CivilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2), month, day};
}

bool IsLeap(std::int64_t y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(std::int64_t y, int m) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Reads `count` digits at `at` into `value`; false when they are not all digits.
bool Digits(std::string_view text, std::size_t at, std::size_t count, int& value) {
    if (at + count > text.size()) {
        return false;
    }
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

}  // namespace

std::optional<double> ParseApiTime(std::string_view text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millis = 0;
    // The length check comes before text[4] and text[7] are read, so the order of this chain
    // matters.
    if (!Digits(text, 0, 4, year) || text.size() < 10 || text[4] != '-' ||
        !Digits(text, 5, 2, month) || text[7] != '-' || !Digits(text, 8, 2, day)) {
        return std::nullopt;
    }
    std::string_view rest = text.substr(10);
    if (!rest.empty()) {
        // Digits(rest, 1, 2) only guarantees three characters, so rest.size() < 6 is tested before
        // rest[3] is read.
        if (rest[0] != 'T' || !Digits(rest, 1, 2, hour) || rest.size() < 6 || rest[3] != ':' ||
            !Digits(rest, 4, 2, minute)) {
            return std::nullopt;
        }
        rest = rest.substr(6);
        if (!rest.empty() && rest[0] == ':') {
            if (!Digits(rest, 1, 2, second)) {
                return std::nullopt;
            }
            rest = rest.substr(3);
            if (!rest.empty() && rest[0] == '.') {
                // digits counts the dot plus the digits after it; ".5" gives count 1 and millis 5,
                // scaled below to 500; four or more digits are refused.
                std::size_t digits = 1;
                while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') {
                    ++digits;
                }
                const std::size_t count = digits - 1;
                if (count == 0 || count > 3 || !Digits(rest, 1, count, millis)) {
                    return std::nullopt;
                }
                for (std::size_t i = count; i < 3; ++i) {
                    millis *= 10;
                }
                rest = rest.substr(digits);
            }
        }
        // After a time, only "Z" or "+00:00" may remain, so a time without a zone is refused; a
        // bare date skips this test.
        if (rest != "Z" && rest != "+00:00") {
            return std::nullopt;
        }
    }
    // month is range-checked before DaysInMonth indexes its table with month - 1; || stops at the
    // first failing test.
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 59) {
        return std::nullopt;
    }
    const std::int64_t days = DaysFromCivil(year, month, day);
    const std::int64_t ms =
        ((days * 24 + hour) * 60 + minute) * 60'000 + std::int64_t{second} * 1000 + millis;
    return static_cast<double>(ms) / 1000;
}

std::string ApiTimeText(double seconds) {
    // Rounding to whole milliseconds first means 0.9996 s prints as second 1 and .000 rather than
    // .1000.
    const auto ms = static_cast<std::int64_t>(std::llround(seconds * 1000));
    std::int64_t days = ms / 86'400'000;
    // Division truncates toward zero, so -1 ms gives days 0 and inDay -1; the correction makes
    // that day -1 and 86399999, i.e. 1969-12-31T23:59:59.999Z.
    std::int64_t inDay = ms % 86'400'000;
    if (inDay < 0) {
        inDay += 86'400'000;
        --days;
    }
    const Civil date = CivilFromDays(days);
    char text[48];
    std::snprintf(text, sizeof text, "%04lld-%02d-%02dT%02d:%02d:%02d.%03dZ",
                  static_cast<long long>(date.year), date.month, date.day,
                  static_cast<int>(inDay / 3'600'000), static_cast<int>(inDay / 60'000 % 60),
                  static_cast<int>(inDay / 1000 % 60), static_cast<int>(inDay % 1000));
    return text;
}

}  // namespace keldar
