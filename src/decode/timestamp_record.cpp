// SPDX-License-Identifier: GPL-3.0-or-later
#include "timestamp_record.h"

#include <array>
#include <chrono>
#include <string_view>

namespace keldar {

namespace {

// 10000-01-01 00:00 UTC: later times would need a fifth digit for the year.
constexpr std::int64_t kMillisecondsLimit = 253402300800000;
// A binary timestamp record fills 10 positions: the command byte at 1, its 8 data bytes at 2 to 9
// and the FEND at 10.
constexpr int kBinaryTimestampLength = 10;
// Each '0' of the shape accepts any digit, and every other character must be matched byte for
// byte; the shape is 27 characters long.
constexpr std::string_view kTextShape = "0000-00-00 00:00:00.000 UTC";

// The number written by the digits at [at, at + width) of `text`.
int Digits(std::span<const std::uint8_t> text, std::size_t at, std::size_t width) {
    // Callers have already checked every position for a digit, so each step adds 0 to 9, and 4
    // digits at most cannot overflow an int.
    int n = 0;
    for (std::size_t i = at; i < at + width; ++i) {
        n = n * 10 + (text[i] - '0');
    }
    return n;
}

std::optional<std::int64_t> TextTimestampMilliseconds(std::span<const std::uint8_t> text) {
    if (text.size() != kTextShape.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (kTextShape[i] == '0' ? !digit : text[i] != static_cast<std::uint8_t>(kTextShape[i])) {
            return std::nullopt;
        }
    }
    using namespace std::chrono;
    // ok() checks the day against the month and leap years, so "2023-02-29" and month "00" are
    // both refused.
    const year_month_day date{year{Digits(text, 0, 4)},
                              month{static_cast<unsigned>(Digits(text, 5, 2))},
                              day{static_cast<unsigned>(Digits(text, 8, 2))}};
    const int hours = Digits(text, 11, 2);
    const int minutes = Digits(text, 14, 2);
    const int seconds = Digits(text, 17, 2);
    // Year 0 does not exist in the calendar dates are written in.
    if (!date.ok() || date.year() == year{0} || hours > 23 || minutes > 59 || seconds > 59) {
        return std::nullopt;
    }
    // For example, "1970-01-02 00:00:01.500 UTC" gives 86400000 + 1000 + 500 = 87401500; dates
    // before 1970 give negative counts.
    const sys_time<milliseconds> time =
        sys_days{date} + std::chrono::hours{hours} + std::chrono::minutes{minutes} +
        std::chrono::seconds{seconds} + milliseconds{Digits(text, 20, 3)};
    return time.time_since_epoch().count();
}

}  // namespace

std::optional<std::int64_t> BinaryTimestampMilliseconds(std::span<const std::uint8_t> data) {
    // The two leading zero bytes keep the value below 2^48, so the big-endian loop cannot
    // overflow; for example, 00 00 00 00 00 00 03 E8 gives 1000.
    if (data.size() != 8 || data[0] != 0 || data[1] != 0) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (std::uint8_t b : data) {
        value = value * 256 + b;
    }
    // The limit also keeps the year that UtcTimestampText writes to four digits.
    if (value >= kMillisecondsLimit) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::int64_t> TimestampRecordMilliseconds(std::span<const std::uint8_t> data) {
    // The two forms cannot both match, since the binary one needs exactly 8 bytes and the text one
    // exactly 27.
    if (auto milliseconds = BinaryTimestampMilliseconds(data)) {
        return milliseconds;
    }
    return TextTimestampMilliseconds(data);
}

std::string UtcTimestampText(std::int64_t milliseconds) {
    using namespace std::chrono;
    sys_time<std::chrono::milliseconds> time{std::chrono::milliseconds{milliseconds}};
    // floor keeps the time of day in 0 to 23 hours even for negative counts; for example, -1 gives
    // 1969-12-31 23:59:59.999.
    auto day = floor<days>(time);
    year_month_day date{day};
    hh_mm_ss<std::chrono::milliseconds> clock{time - day};
    // Every field is whole and in range (the year below 10000), so fixed-width digits do.
    char text[] = "YYYY-MM-DD HH:MM:SS.mmm UTC";
    // Writes the lowest `width` digits of n from right to left and drops any higher ones; for
    // example, (5, 2, 7) writes "07".
    auto digits = [&text](int at, int width, long long n) {
        for (int i = at + width - 1; i >= at; --i, n /= 10) {
            text[i] = static_cast<char>('0' + n % 10);
        }
    };
    digits(0, 4, static_cast<int>(date.year()));
    digits(5, 2, static_cast<unsigned>(date.month()));
    digits(8, 2, static_cast<unsigned>(date.day()));
    digits(11, 2, clock.hours().count());
    digits(14, 2, clock.minutes().count());
    digits(17, 2, clock.seconds().count());
    digits(20, 3, clock.subseconds().count());
    return text;
}

std::string TimestampRecordText(std::span<const std::uint8_t> content) {
    // The first byte is the command byte; empty content leaves empty data, which gives "".
    std::span<const std::uint8_t> data = content.empty() ? content : content.subspan(1);
    if (auto milliseconds = BinaryTimestampMilliseconds(data)) {
        return UtcTimestampText(*milliseconds);
    }
    std::string text;
    for (std::uint8_t b : data) {
        // Stops at the first control byte or DEL, so a trailing CR LF or NUL padding is left out,
        // while bytes of 128 and above are kept.
        if (b < 32 || b == 127) {
            break;
        }
        text.push_back(static_cast<char>(b));
    }
    return text;
}

std::string TimestampText(const FrameBuffer& frame, int length, bool endedWithFend) {
    if (endedWithFend && length == kBinaryTimestampLength) {
        std::array<std::uint8_t, 8> data;
        for (int p = 2; p <= 9; ++p) {
            data[static_cast<std::size_t>(p - 2)] = frame(p);
        }
        if (auto milliseconds = BinaryTimestampMilliseconds(data)) {
            // The TAB stands where the command byte 9, itself a TAB, stands in a text record, so
            // both forms are stored in one shape.
            return '\t' + UtcTimestampText(*milliseconds);
        }
    }
    // The copy ignores `length`: positions past this record's end still hold whatever earlier
    // records left there, NULs included.
    std::string text(kTimestampPositions, '\0');
    for (int p = 1; p <= kTimestampPositions; ++p) {
        text[static_cast<std::size_t>(p - 1)] = static_cast<char>(frame(p));
    }
    return text;
}

}  // namespace keldar
