// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

#include <unistd.h>

namespace keldar::testing {

// A capture file in a fresh temporary directory, removed again with the object.
class TempCapture {
public:
    explicit TempCapture(std::span<const std::uint8_t> bytes,
                         const std::string& name = "capture.kss") {
        // The counter with the process id makes each object's folder differ from those of earlier
        // objects and of other test processes running at once.
        static int counter = 0;
        m_dir = std::filesystem::temp_directory_path() /
                ("keldar-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::create_directories(m_dir);
        m_path = m_dir / name;
        std::ofstream out(m_path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    ~TempCapture() {
        std::error_code ignored;
        // The error_code form keeps remove_all from throwing inside the destructor.
        std::filesystem::remove_all(m_dir, ignored);
    }
    // Copies are forbidden: two objects would remove the same folder, the second after the first
    // had already deleted it.
    TempCapture(const TempCapture&) = delete;
    TempCapture& operator=(const TempCapture&) = delete;

    std::string path() const { return m_path.string(); }
    std::filesystem::path dir() const { return m_dir; }

private:
    std::filesystem::path m_dir;
    std::filesystem::path m_path;
};

}  // namespace keldar::testing
