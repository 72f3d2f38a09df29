// SPDX-License-Identifier: GPL-3.0-or-later
#include "kiss_escape.h"

namespace keldar {

// An empty content gives FEND FEND. Each FEND or FESC in the content costs two bytes, so the
// output grows by the content size plus two plus one per escaped byte.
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

}  // namespace keldar
