// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "decode_command.h"

namespace keldar::testing {

struct Result {
    int status;
    std::string out;
    std::string err;
};

// keldar-decode run in-process with its standard output and error captured.
inline Result RunWith(std::vector<std::string> args) {
    // Both streams are local, so each call returns only what that one run wrote to its output and
    // error.
    std::ostringstream out, err;
    int status = RunDecodeCommand(args, out, err);
    return {status, out.str(), err.str()};
}

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Binary mode and the stream iterator keep every byte as it is, CR and NUL included; a file
    // that cannot be opened yields an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
    // The stream is a temporary, so the file is flushed and closed before WriteFile returns.
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace keldar::testing
