#include "frame_annotation.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "byte_helpers.h"

namespace keldar {

std::string AddressText(const FrameBuffer& frame, int first) {
    std::string text;
    text.reserve(9);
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
    return text;
}

void AppendHexLine(std::string& out, const FrameBuffer& frame, int length) {
    int stored = std::min(length, FrameBuffer::kPositions);
    if (stored <= 0) {
        return;
    }
    auto start = out.size();
    out.resize(start + 3 * static_cast<std::size_t>(stored));
    char* cursor = out.data() + start;
    for (int i = 1; i <= stored; ++i) {
        WriteHexByte(frame(i), cursor);
        cursor[2] = ' ';
        cursor += 3;
    }
}

std::string HexLine(const FrameBuffer& frame, int length) {
    std::string line;
    AppendHexLine(line, frame, length);
    return line;
}

std::string FrameLogLine(const std::string& destination, const std::string& source, int length) {
    std::string line;
    line.reserve(destination.size() + source.size() + 10);
    line += destination;
    line += "---";
    line += source;
    line += "|  ";
    AppendDecimal(line, length);
    return line;
}

std::string BeaconLogLine(const std::string& source, int length) {
    std::string line;
    line.reserve(source.size() + 8);
    line += source;
    line += " | ";
    AppendDecimal(line, length);
    return line;
}

namespace {

// 10000-01-01 00:00 UTC: later times would need a fifth digit for the year.
constexpr std::int64_t kMillisecondsLimit = 253402300800000;
constexpr int kBinaryTimestampLength = 10;

bool IsBinaryTimestamp(const FrameBuffer& frame, int length, bool endedWithFend,
                       std::int64_t& milliseconds) {
    // A text timestamp never starts with two NUL characters, so the two leading zero bytes
    // tell the binary form apart from a short text record.
    if (!endedWithFend || length != kBinaryTimestampLength || frame(2) != 0 || frame(3) != 0) {
        return false;
    }
    std::int64_t value = 0;
    for (int p = 2; p <= 9; ++p) {
        value = value * 256 + frame(p);
    }
    milliseconds = value;
    return value < kMillisecondsLimit;
}

}  // namespace

std::string UtcTimestampText(std::int64_t milliseconds) {
    using namespace std::chrono;
    sys_time<std::chrono::milliseconds> time{std::chrono::milliseconds{milliseconds}};
    auto day = floor<days>(time);
    year_month_day date{day};
    hh_mm_ss<std::chrono::milliseconds> clock{time - day};
    char text[40];
    std::snprintf(
        text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d.%03d UTC", static_cast<int>(date.year()),
        static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
        static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
        static_cast<int>(clock.seconds().count()), static_cast<int>(clock.subseconds().count()));
    return text;
}

std::string TimestampText(const FrameBuffer& frame, int length, bool endedWithFend) {
    std::int64_t milliseconds = 0;
    if (IsBinaryTimestamp(frame, length, endedWithFend, milliseconds)) {
        return '\t' + UtcTimestampText(milliseconds);
    }
    std::string text(kTimestampPositions, '\0');
    for (int p = 1; p <= kTimestampPositions; ++p) {
        text[static_cast<std::size_t>(p - 1)] = static_cast<char>(frame(p));
    }
    return text;
}

}  // namespace keldar
