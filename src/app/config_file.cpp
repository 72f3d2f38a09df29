// SPDX-License-Identifier: GPL-3.0-or-later
#include "config_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <sstream>
#include <string_view>

namespace keldar {
namespace {

// The file is 8-bit text. Letters are upper-cased as ISO 8859-1 has them: ASCII a-z and the
// accented lower-case letters from 0xE0 to 0xFE except the division sign 0xF7. Characters
// without an upper-case form in that set (sharp s, y with diaeresis) stay.
char UpperLatin1(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'a' && byte <= 'z') || (byte >= 0xE0 && byte <= 0xFE && byte != 0xF7)) {
        return static_cast<char>(byte - 0x20);
    }
    return c;
}

std::string UpperLatin1(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        c = UpperLatin1(c);
    }
    return upper;
}

// Only the space counts as a blank: a tab after "YES" is part of the value and makes it differ.
std::string_view TrimSpaces(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

void ApplyLine(std::string_view line, ConfigSettings& settings, PathLetters pathLetters) {
    if (line.empty() || line.front() == '#') {
        return;
    }
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) {
        // Nothing to split: blanks only, an indented "#", a stray word.
        return;
    }
    // Upper-casing never turns anything into "=", so splitting first and upper-casing the parts
    // gives the same key and value as upper-casing the whole line, and keeps the path's letters
    // at hand.
    const std::string key = UpperLatin1(TrimSpaces(line.substr(0, equals)));
    const std::string_view value = TrimSpaces(line.substr(equals + 1));
    if (key == "IMAGE_PATH") {
        settings.imagePath =
            pathLetters == PathLetters::UpperCase ? UpperLatin1(value) : std::string(value);
        settings.imagePathOrigin = ImagePathOrigin::ConfigFile;
    } else if (key == "SCREENSHOT") {
        settings.showScreenshotButton = UpperLatin1(value) == "YES";
    }
    // "HEXFILE" and every other key change nothing.
}

}  // namespace

ConfigSettings ReadConfigLines(std::istream& in, const ConfigSettings& defaults,
                               PathLetters pathLetters) {
    ConfigSettings settings = defaults;
    std::string line;
    while (std::getline(in, line)) {
        // Lines end with CR LF as written on Windows, or with LF alone.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        ApplyLine(line, settings, pathLetters);
    }
    return settings;
}

ConfigSettings ReadConfigFile(const std::filesystem::path& configPath,
                              const ConfigSettings& defaults, PathLetters pathLetters) {
    // Opened without waiting, so a FIFO in its place cannot hold up the start; only a regular
    // file is read, so a link to a device cannot feed it without end.
    const int fd = ::open(configPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return defaults;
    }
    struct stat status {};
    std::string text;
    bool cut = false;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        text.resize(kConfigFileLimit + 1);
        std::size_t length = 0;
        while (length < text.size()) {
            const ssize_t count = ::read(fd, text.data() + length, text.size() - length);
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count <= 0) {
                break;
            }
            length += static_cast<std::size_t>(count);
        }
        cut = length > kConfigFileLimit;
        text.resize(std::min(length, kConfigFileLimit));
    }
    ::close(fd);
    if (cut) {
        // A line cut by the limit is not what was written: only whole lines count.
        const auto lastEnd = text.find_last_of('\n');
        text.resize(lastEnd == std::string::npos ? 0 : lastEnd + 1);
    }
    std::istringstream in(text);
    return ReadConfigLines(in, defaults, pathLetters);
}

}  // namespace keldar
