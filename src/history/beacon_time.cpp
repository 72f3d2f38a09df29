// SPDX-License-Identifier: GPL-3.0-or-later
#include "beacon_time.h"

namespace keldar {

namespace {

// Zeros mark the digit places and every other character must match as it stands; the first 23
// characters are the time itself and " UTC" makes up the last 4.
constexpr std::string_view kShape = "0000-00-00 00:00:00.000 UTC";

// Days from 1970-01-01 to the given day of the proleptic Gregorian calendar; month 1..12.
std::int64_t DaysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) {
    // January and February count as the months 11 and 12 of the year before, so a leap day falls
    // at that year's end; for 2024-02-10, y becomes 2023.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01: y=1969, era=4, yoe=369, doy=306, doe=135080, so 4*146097+135080-719468 = 0.
    return era * 146097 + doe - 719468;
}

}  // namespace

std::optional<BeaconTime> BeaconTimeOf(std::string_view t) {
    // Only one leading TAB is taken off, the one a timestamp record starts with.
    if (!t.empty() && t.front() == '\t') {
        t.remove_prefix(1);
    }
    // Trailing spaces and control codes such as CR and LF go, so "... UTC\r\n" still matches.
    while (!t.empty() && static_cast<unsigned char>(t.back()) <= 32) {
        t.remove_suffix(1);
    }
    if (t.size() != kShape.size()) {
        return std::nullopt;
    }
    BeaconTime time = 0;
    // The digits are joined into one number: "2024-05-17 08:30:00.250 UTC" gives
    // 20240517083000250, 17 digits, well below the int64 limit.
    for (std::size_t i = 0; i < kShape.size(); ++i) {
        if (kShape[i] != '0') {
            if (t[i] != kShape[i]) {
                return std::nullopt;
            }
        } else if (t[i] < '0' || t[i] > '9') {
            return std::nullopt;
        } else {
            time = time * 10 + (t[i] - '0');
        }
    }
    return time;
}

std::int64_t UtcMilliseconds(BeaconTime time) {
    const std::int64_t ms = time % 1000;
    time /= 1000;
    const std::int64_t second = time % 100;
    time /= 100;
    const std::int64_t minute = time % 100;
    time /= 100;
    const std::int64_t hour = time % 100;
    time /= 100;
    const std::int64_t day = time % 100;
    time /= 100;
    const std::int64_t month = time % 100;
    const std::int64_t year = time / 100;
    // Month 0 is the December before, month 13 the January after.
    const std::int64_t months = year * 12 + month - 1;
    // This is floor division, so a negative month count still lands in the year before.
    const std::int64_t y = months >= 0 ? months / 12 : (months - 11) / 12;
    // A day past the month's end is added on as days: day 32 of January is 1 February, and day 0
    // is the month before's last day.
    const std::int64_t days = DaysFromCivil(y, months - y * 12 + 1, 1) + day - 1;
    return (((days * 24 + hour) * 60 + minute) * 60 + second) * 1000 + ms;
}

std::string IsoText(BeaconTime time) {
    std::string text(kShape.substr(0, 23));
    // Digits are filled in from the right, each zero place taking the lowest decimal digit left in
    // time.
    for (std::size_t i = text.size(); i-- > 0;) {
        if (text[i] == '0') {
            text[i] = static_cast<char>('0' + time % 10);
            time /= 10;
        }
    }
    // Place 10 is the space between the date and the time.
    text[10] = 'T';
    text.push_back('Z');
    return text;
}

}  // namespace keldar
