// SPDX-License-Identifier: GPL-3.0-or-later
#include "station_history.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

#include "parallel_for.h"

namespace keldar {

namespace {

namespace fs = std::filesystem;

bool IsCaptureName(const fs::path& path) {
    const std::string name = path.filename().string();
    if (name.size() < 4) {
        return false;
    }
    std::string suffix = name.substr(name.size() - 4);
    std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return suffix == ".kss";
}

}  // namespace

StationHistory::StationHistory(std::vector<std::string> sources)
    : StationHistory(std::move(sources), Options{}) {}

StationHistory::StationHistory(std::vector<std::string> sources, Options options)
    : m_sources(std::move(sources)), m_options(options) {}

std::vector<std::string> StationHistory::FindCaptures() {
    std::vector<std::string> found;
    m_sourceErrors.clear();
    for (const std::string& source : m_sources) {
        std::error_code error;
        if (!m_options.folders || !fs::is_directory(source, error)) {
            found.push_back(source);  // the reader says what is wrong with it, if anything
            continue;
        }
        std::vector<std::string> inFolder;
        fs::recursive_directory_iterator it(source, fs::directory_options::skip_permission_denied,
                                            error);
        for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            std::error_code ignored;
            if (IsCaptureName(it->path()) && it->is_regular_file(ignored)) {
                inFolder.push_back(it->path().string());
            }
        }
        if (error) {
            m_sourceErrors.push_back(source + ": " + error.message());
        }
        std::sort(inFolder.begin(), inFolder.end());
        found.insert(found.end(), inFolder.begin(), inFolder.end());
    }
    return found;
}

bool StationHistory::Refresh() {
    // Captures already known keep their readers, so only what is new is read.
    std::vector<std::string> paths = FindCaptures();
    std::vector<std::size_t> order(paths.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return paths[a] < paths[b]; });
    std::vector<std::unique_ptr<Capture>> captures;
    captures.reserve(order.size());
    bool changed = false;
    auto old = m_captures.begin();
    for (std::size_t i : order) {
        while (old != m_captures.end() && (*old)->path < paths[i]) {
            ++old;
            changed = true;  // a capture that is gone
        }
        if (old != m_captures.end() && (*old)->path == paths[i]) {
            captures.push_back(std::move(*old++));
        } else {
            captures.push_back(std::make_unique<Capture>());
            captures.back()->path = paths[i];
        }
        captures.back()->sourceOrder = i;
    }
    changed = changed || old != m_captures.end();
    m_captures = std::move(captures);

    std::atomic<bool> anyChange{false};
    const std::size_t workers = m_options.threads > 0
                                    ? static_cast<std::size_t>(m_options.threads)
                                    : std::max(1u, std::thread::hardware_concurrency());
    m_scratch.resize(std::max(m_scratch.size(), workers));
    ParallelFor(m_captures.size(), static_cast<int>(workers),
                [&](std::size_t i, std::size_t worker) {
                    Capture& capture = *m_captures[i];
                    const std::size_t before = capture.reader.Beacons().size();
                    const long long withoutTime = capture.reader.WithoutTime();
                    const auto change = capture.reader.Read(capture.path, m_scratch[worker],
                                                            m_options.resumable, m_options.kinds);
                    if (change == CaptureReader::Change::ReadAgain ||
                        capture.reader.Beacons().size() != before ||
                        capture.reader.WithoutTime() != withoutTime) {
                        anyChange = true;
                    }
                });
    m_scratch.resize(1);
    return changed || anyChange;
}

long long StationHistory::WithoutTime() const {
    long long count = 0;
    for (const auto& capture : m_captures) {
        count += capture->reader.WithoutTime();
    }
    return count;
}

std::size_t StationHistory::BeaconsWithTime() const {
    std::size_t count = 0;
    for (const auto& capture : m_captures) {
        count += capture->reader.Beacons().size();
    }
    return count;
}

}  // namespace keldar
