// SPDX-License-Identifier: GPL-3.0-or-later
#include "kiss_record.h"

#include <algorithm>
#include <string>

#include "timestamp_record.h"

namespace keldar {

std::vector<std::uint8_t> ReceptionTimestampContent(std::int64_t millisecondsSince1970) {
    std::string text = UtcTimestampText(millisecondsSince1970);
    // One byte more than the text, for the command byte in front. The text follows it with no
    // terminator.
    std::vector<std::uint8_t> content(text.size() + 1);
    content[0] = kTimestampCommand;
    std::copy(text.begin(), text.end(), content.begin() + 1);
    return content;
}

}  // namespace keldar
