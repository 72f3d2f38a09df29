#include "frame_annotation.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "byte_helpers.h"

namespace keldar {

void AssignAddressText(std::string& text, const FrameBuffer& frame, int first) {
    text.clear();
    for (int p = first; p < first + 6; ++p) {
        text.push_back(static_cast<char>(ShiftRight(frame(p), 1)));
    }
    auto begin = text.find_first_not_of(' ');
    if (begin == std::string::npos) {
        text.clear();
    } else {
        text.erase(text.find_last_not_of(' ') + 1);
        text.erase(0, begin);
    }
    int ssid = (frame(first + 6) & 30) / 2;
    if (ssid > 0) {
        text.push_back('-');
        AppendDecimal(text, ssid);
    }
}

std::string AddressText(const FrameBuffer& frame, int first) {
    std::string text;
    AssignAddressText(text, frame, first);
    return text;
}

namespace {

// "XX " and a spare character for every byte value, so the hex line is built by copying four
// characters a byte, each copy overwriting the previous one's spare.
struct HexTriples {
    char text[256][4];
    constexpr HexTriples() : text{} {
        for (int b = 0; b < 256; ++b) {
            text[b][0] = "0123456789ABCDEF"[b >> 4];
            text[b][1] = "0123456789ABCDEF"[b & 15];
            text[b][2] = ' ';
        }
    }
};
constexpr HexTriples kHexTriples;

}  // namespace

void AppendHexLine(std::string& out, const FrameBuffer& frame, int length) {
    int stored = std::min(length, FrameBuffer::kPositions);
    if (stored <= 0) {
        return;
    }
    auto start = out.size();
    auto size = start + 3 * static_cast<std::size_t>(stored);
    out.resize(size + 1);
    char* cursor = out.data() + start;
    for (int i = 1; i <= stored; ++i, cursor += 3) {
        std::memcpy(cursor, kHexTriples.text[frame(i)], 4);
    }
    out.resize(size);
}

std::string HexLine(const FrameBuffer& frame, int length) {
    std::string line;
    AppendHexLine(line, frame, length);
    return line;
}

void AppendFrameLogLine(std::string& out, std::string_view destination, std::string_view source,
                        int length) {
    out += destination;
    out += "---";
    out += source;
    out += "|  ";
    AppendDecimal(out, length);
}

std::string FrameLogLine(std::string_view destination, std::string_view source, int length) {
    std::string line;
    AppendFrameLogLine(line, destination, source, length);
    return line;
}

void AppendBeaconLogLine(std::string& out, std::string_view source, int length) {
    out += source;
    out += " | ";
    AppendDecimal(out, length);
}

std::string BeaconLogLine(std::string_view source, int length) {
    std::string line;
    AppendBeaconLogLine(line, source, length);
    return line;
}

namespace {

// 10000-01-01 00:00 UTC: later times would need a fifth digit for the year.
constexpr std::int64_t kMillisecondsLimit = 253402300800000;
constexpr int kBinaryTimestampLength = 10;

}  // namespace

std::optional<std::int64_t> BinaryTimestampMilliseconds(std::span<const std::uint8_t> data) {
    // A text timestamp never starts with two NUL characters, so the two leading zero bytes
    // tell the binary form apart from a short text record.
    if (data.size() != 8 || data[0] != 0 || data[1] != 0) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (std::uint8_t b : data) {
        value = value * 256 + b;
    }
    if (value >= kMillisecondsLimit) {
        return std::nullopt;
    }
    return value;
}

std::string UtcTimestampText(std::int64_t milliseconds) {
    using namespace std::chrono;
    sys_time<std::chrono::milliseconds> time{std::chrono::milliseconds{milliseconds}};
    auto day = floor<days>(time);
    year_month_day date{day};
    hh_mm_ss<std::chrono::milliseconds> clock{time - day};
    // Every field is whole and in range (the year below 10000), so fixed-width digits do.
    char text[] = "YYYY-MM-DD HH:MM:SS.mmm UTC";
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

std::string TimestampText(const FrameBuffer& frame, int length, bool endedWithFend) {
    if (endedWithFend && length == kBinaryTimestampLength) {
        std::array<std::uint8_t, 8> data;
        for (int p = 2; p <= 9; ++p) {
            data[static_cast<std::size_t>(p - 2)] = frame(p);
        }
        if (auto milliseconds = BinaryTimestampMilliseconds(data)) {
            return '\t' + UtcTimestampText(*milliseconds);
        }
    }
    std::string text(kTimestampPositions, '\0');
    for (int p = 1; p <= kTimestampPositions; ++p) {
        text[static_cast<std::size_t>(p - 1)] = static_cast<char>(frame(p));
    }
    return text;
}

}  // namespace keldar
