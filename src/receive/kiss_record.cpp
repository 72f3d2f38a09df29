#include "kiss_record.h"

#include <algorithm>

#include "frame_annotation.h"

namespace keldar {

std::vector<std::uint8_t> ReceptionTimestampContent(std::int64_t millisecondsSince1970) {
    std::string text = UtcTimestampText(millisecondsSince1970);
    std::vector<std::uint8_t> content(text.size() + 1);
    content[0] = kTimestampRecordCommand;
    std::copy(text.begin(), text.end(), content.begin() + 1);
    return content;
}

std::string TimestampRecordText(std::span<const std::uint8_t> content) {
    std::span<const std::uint8_t> data = content.empty() ? content : content.subspan(1);
    if (auto milliseconds = BinaryTimestampMilliseconds(data)) {
        return UtcTimestampText(*milliseconds);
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
