#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace keldar {

// Appends the record in the form every capture holds: FEND, the content (command byte and
// data) with FEND and FESC escaped, FEND. The inverse of what the capture scanner undoes.
void AppendKissRecord(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> content);

}  // namespace keldar
