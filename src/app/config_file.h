// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <filesystem>
#include <istream>
#include <string>

namespace keldar {

// Where the screenshot prefix came from: the program's default, or a line of conf.ini.
enum class ImagePathOrigin { Default, ConfigFile };

// What conf.ini can change at start-up. The window fills this with its defaults, lets the reader
// replace what the file sets, and applies the result.
struct ConfigSettings {
    std::string imagePath;             // prefix of screenshot file names, bytes as in the file
    bool showScreenshotButton = true;  // visibility of the button "S"
    ImagePathOrigin imagePathOrigin = ImagePathOrigin::Default;
};

// Whether the IMAGE_PATH value keeps the letters it was written with. Every other part of a
// setting line is upper-cased so that the person writing the file need not mind case; the path
// is upper-cased too only where file names ignore case, because elsewhere an upper-cased path
// names a directory that does not exist.
enum class PathLetters { AsWritten, UpperCase };

// The rule of the system the program runs on.
constexpr PathLetters kPlatformPathLetters =
#ifdef _WIN32
    PathLetters::UpperCase;
#else
    PathLetters::AsWritten;
#endif

// The most of conf.ini that is read: settings are a few short lines.
constexpr std::size_t kConfigFileLimit = 64 * 1024;

// Reads conf.ini at configPath and returns defaults with the file's settings applied in file
// order, so the last line of a key wins. A missing, unreadable or empty file, anything but a
// regular file (a FIFO, a device), and any line the reader cannot use, leave the settings as
// they stand; nothing is ever reported. Only the whole lines of the first kConfigFileLimit
// bytes are read.
ConfigSettings ReadConfigFile(const std::filesystem::path& configPath,
                              const ConfigSettings& defaults, PathLetters pathLetters);

// The same rules over an already opened stream; a read fault ends the reading and keeps the
// lines read before it.
ConfigSettings ReadConfigLines(std::istream& in, const ConfigSettings& defaults,
                               PathLetters pathLetters);

}  // namespace keldar
