// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace keldar {

// The bytes of KISS framing: a record starts and ends with FEND; FEND and FESC inside it are
// written as FESC TFEND and FESC TFESC.
inline constexpr std::uint8_t kFend = 0xC0;
inline constexpr std::uint8_t kFesc = 0xDB;
inline constexpr std::uint8_t kTfend = 0xDC;
inline constexpr std::uint8_t kTfesc = 0xDD;

// Appends the record in the form every capture holds: FEND, the content (command byte and
// data) with FEND and FESC escaped, FEND. The inverse of what the capture scanner undoes.
void AppendKissRecord(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> content);

}  // namespace keldar
