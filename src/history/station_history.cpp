// SPDX-License-Identifier: GPL-3.0-or-later
#include "station_history.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <thread>

#include "parallel_for.h"

namespace keldar {

namespace {

namespace fs = std::filesystem;

// Only the last four characters are compared, in lower case, so "a.KSS" counts and any name
// shorter than four characters does not.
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
    // Errors are rebuilt on each search, so they describe only the latest listing.
    m_sourceErrors.clear();
    for (const std::string& source : m_sources) {
        std::error_code error;
        // The source is taken as a file when folders are off, when it is not a directory, or when
        // that test itself fails.
        if (!m_options.folders || !fs::is_directory(source, error)) {
            found.push_back(source);  // the reader says what is wrong with it, if anything
            continue;
        }
        std::vector<std::string> inFolder;
        // Folders without permission are skipped. Any other error ends the listing of this source,
        // and the captures found up to that point are still kept.
        fs::recursive_directory_iterator it(source, fs::directory_options::skip_permission_denied,
                                            error);
        for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            std::error_code ignored;
            // If a file's type cannot be read, it is treated as not a regular file and left out.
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
    // Indices are sorted by path rather than the paths themselves, so each capture keeps its place
    // in `paths` as sourceOrder. The sort is stable, so a path named twice keeps its source order.
    std::vector<std::size_t> order(paths.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return paths[a] < paths[b]; });
    std::vector<std::unique_ptr<Capture>> captures;
    captures.reserve(order.size());
    m_fromCache = 0;
    std::ifstream cache;
    std::string state;
    // A capture's state from the cache file, read when the capture is found.
    auto RestoreFromCache = [&](std::pair<std::uint64_t, std::uint64_t> where,
                                const std::string& path, CaptureReader& reader) {
        // The cache file is opened only when a newly found capture has a cached state. It stays
        // open for the rest of this Refresh.
        if (!cache.is_open()) {
            cache.open(m_cacheFile, std::ios::binary);
        }
        state.resize(where.second);
        // A failed earlier read leaves the stream's fail flags set, and seekg and read would then
        // do nothing, so the flags are cleared first.
        cache.clear();
        cache.seekg(static_cast<std::streamoff>(where.first));
        return cache.read(state.data(), static_cast<std::streamsize>(state.size())) &&
               reader.RestoreState(state, path);
    };
    bool changed = false;
    auto old = m_captures.begin();
    for (std::size_t i : order) {
        // This is a merge walk. m_captures is sorted by path from the last Refresh, so any old
        // capture whose path sorts before the current one was not found again and is dropped.
        while (old != m_captures.end() && (*old)->path < paths[i]) {
            ++old;
            changed = true;  // a capture that is gone
        }
        if (old != m_captures.end() && (*old)->path == paths[i]) {
            // A known capture keeps its reader, so Read below only takes what it has gained.
            captures.push_back(std::move(*old++));
        } else {
            captures.push_back(std::make_unique<Capture>());
            captures.back()->path = paths[i];
            changed = true;
            if (auto cached = m_cached.find(paths[i]); cached != m_cached.end()) {
                // The bool result counts 1 for each capture whose state was both read and accepted
                // by its reader.
                m_fromCache += RestoreFromCache(cached->second, paths[i], captures.back()->reader);
            }
        }
        captures.back()->sourceOrder = i;
    }
    // Old captures left after the walk sort after every found path, so they are gone too.
    changed = changed || old != m_captures.end();
    m_captures = std::move(captures);
    // Cached states serve only the first Refresh after LoadCache. Later captures are read from
    // their files.
    m_cached.clear();

    std::atomic<bool> anyChange{false};
    const std::size_t workers = m_options.threads > 0
                                    ? static_cast<std::size_t>(m_options.threads)
                                    : std::max(1u, std::thread::hardware_concurrency());
    // Each worker index gets its own scratch slot. Shrinking to 1 afterwards frees all slots but
    // the first.
    m_scratch.resize(std::max(m_scratch.size(), workers));
    ParallelFor(m_captures.size(), static_cast<int>(workers),
                [&](std::size_t i, std::size_t worker) {
                    Capture& capture = *m_captures[i];
                    const std::size_t before = capture.reader.Beacons().size();
                    const long long withoutTime = capture.reader.WithoutTime();
                    const auto change = capture.reader.Read(capture.path, m_scratch[worker],
                                                            m_options.resumable, m_options.kinds);
                    // A capture counts as changed when its reader asks to be read again, or when
                    // its count of beacons, with or without a time, moved.
                    if (change == CaptureReader::Change::ReadAgain ||
                        capture.reader.Beacons().size() != before ||
                        capture.reader.WithoutTime() != withoutTime) {
                        anyChange = true;
                    }
                });
    m_scratch.resize(1);
    return changed || anyChange;
}

namespace {

constexpr std::string_view kCacheMagic = "KELDAR-HISTORY-1";

// The size's raw bytes go out in the machine's own byte order, and LoadCache reads them back the
// same way.
void PutSize(std::string& out, std::uint64_t size) {
    out.append(reinterpret_cast<const char*>(&size), sizeof size);
}

}  // namespace

bool StationHistory::SaveCache(const std::string& file) const {
    const fs::path target(file);
    std::error_code error;
    // A failure here is not reported on its own; mkstemp then fails and SaveCache returns false.
    fs::create_directories(target.parent_path(), error);
    // mkstemp replaces the XXXXXX. The temporary file lies in the target's directory, so the
    // rename stays within one file system.
    std::string temporary = (target.parent_path() / ".keldar-history-XXXXXX").string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        return false;
    }
    bool ok = true;
    auto write = [&](std::string_view bytes) {
        // A write interrupted by a signal is retried. Any other failure, or a write of zero bytes,
        // sets ok false and drops the rest, and every later write does nothing.
        while (ok && !bytes.empty()) {
            const ssize_t count = ::write(fd, bytes.data(), bytes.size());
            if (count < 0 && errno == EINTR) {
                continue;
            }
            ok = count > 0;
            bytes.remove_prefix(ok ? static_cast<std::size_t>(count) : bytes.size());
        }
    };
    write(kCacheMagic);
    std::string entry, state;
    for (const auto& capture : m_captures) {
        // A capture with a read error is left out of the cache, so the next run reads it from its
        // file.
        if (!capture->reader.Error().empty()) {
            continue;
        }
        state.clear();
        capture->reader.SaveState(state);
        entry.clear();
        // Each entry is: path size, path bytes, state size, then the state.
        PutSize(entry, capture->path.size());
        entry += capture->path;
        PutSize(entry, state.size());
        write(entry);
        write(state);
    }
    // The descriptor is closed even after a failed write, and a failing close also fails the save.
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temporary.c_str(), file.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool StationHistory::LoadCache(const std::string& file) {
    // Only where each state lies is taken now: the states are read as their captures are found.
    m_cached.clear();
    m_cacheFile = file;
    std::ifstream in(file, std::ios::binary);
    // If the file is short, missing or has a different magic, false is returned with no entries,
    // while m_cacheFile is still set.
    std::string magic(kCacheMagic.size(), '\0');
    if (!in.read(magic.data(), static_cast<std::streamsize>(magic.size())) ||
        magic != kCacheMagic) {
        return false;
    }
    in.seekg(0, std::ios::end);
    const auto end = static_cast<std::uint64_t>(in.tellg());
    std::uint64_t at = kCacheMagic.size();
    std::string path;
    while (at < end) {
        std::uint64_t pathSize = 0, stateSize = 0;
        const std::uint64_t left = end - at;  // sizes are checked against it before use
        in.seekg(static_cast<std::streamoff>(at));
        // There must be room for both size fields before the path size is read, and the path must
        // fit after them. For example, with 20 bytes left, 16 go to the sizes, so pathSize can be
        // at most 4.
        bool ok = left >= 2 * sizeof pathSize &&
                  in.read(reinterpret_cast<char*>(&pathSize), sizeof pathSize) &&
                  pathSize <= left - 2 * sizeof pathSize;
        if (ok) {
            path.resize(pathSize);
            ok = in.read(path.data(), static_cast<std::streamsize>(pathSize)) &&
                 in.read(reinterpret_cast<char*>(&stateSize), sizeof stateSize) &&
                 stateSize <= left - 2 * sizeof pathSize - pathSize;
        }
        // One malformed entry discards every entry read before it.
        if (!ok) {
            m_cached.clear();
            return false;
        }
        // `at` now points at the state's first byte, which is the offset RestoreFromCache seeks
        // to.
        at += 2 * sizeof pathSize + pathSize;
        // If a path appears twice in the file, its later entry wins.
        m_cached[path] = {at, stateSize};
        at += stateSize;
    }
    return true;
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
