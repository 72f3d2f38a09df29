#include "kiss_record.h"

#include <algorithm>

#include "capture_scanner.h"
#include "frame_annotation.h"

namespace keldar {

void AppendKissRecord(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> content) {
    out.push_back(kFend);
    for (std::uint8_t b : content) {
        if (b == kFend) {
            out.push_back(kFesc);
            out.push_back(kTfend);
        } else if (b == kFesc) {
            out.push_back(kFesc);
            out.push_back(kTfesc);
        } else {
            out.push_back(b);
        }
    }
    out.push_back(kFend);
}

std::vector<std::uint8_t> ReceptionTimestampContent(std::int64_t millisecondsSince1970) {
    std::string text = UtcTimestampText(millisecondsSince1970);
    std::vector<std::uint8_t> content(text.size() + 1);
    content[0] = kTimestampRecordCommand;
    std::copy(text.begin(), text.end(), content.begin() + 1);
    return content;
}

namespace {

// 10000-01-01 00:00 UTC: later times would need a fifth digit for the year.
constexpr std::int64_t kMillisecondsLimit = 253402300800000;

}  // namespace

std::string TimestampRecordText(std::span<const std::uint8_t> content) {
    std::span<const std::uint8_t> data = content.empty() ? content : content.subspan(1);
    // A text timestamp never starts with two NUL characters: that is the binary form.
    if (data.size() == 8 && data[0] == 0 && data[1] == 0) {
        std::int64_t milliseconds = 0;
        for (std::uint8_t b : data) {
            milliseconds = milliseconds * 256 + b;
        }
        if (milliseconds < kMillisecondsLimit) {
            return UtcTimestampText(milliseconds);
        }
    }
    std::string text;
    for (std::uint8_t b : data) {
        if (b < 32 || b == 127) {
            break;
        }
        text.push_back(static_cast<char>(b));
    }
    return text;
}

}  // namespace keldar
