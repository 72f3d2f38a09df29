// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <fstream>
#include <string_view>

#include "capture_builder.h"

namespace keldar::testing {

// A beacon with commands count `n` after a timestamp record of `time` (none when empty).
inline Bytes BeaconAt(std::string_view time, int n) {
    Bytes bytes;
    if (!time.empty()) {
        bytes = KissRecord(TextTimestampContent(time));
    }
    Append(bytes, BeaconBuilder().U16(34, static_cast<std::uint16_t>(n)).Record());
    return bytes;
}

// Writes a capture, or with std::ios::app adds to it as a recorder does.
inline void Write(const std::filesystem::path& path, const Bytes& bytes,
                  std::ios::openmode mode = std::ios::trunc) {
    std::ofstream out(path, std::ios::binary | std::ios::out | mode);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

}  // namespace keldar::testing
