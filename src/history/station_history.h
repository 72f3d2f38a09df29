// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <memory>
#include <queue>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "capture_reader.h"
#include "history_beacon.h"

namespace keldar {

// Every beacon a station has received: the captures of a set of sources, each read on its own,
// in time order. A source is a folder (every file below it whose name ends in .kss, in any
// case) or a file (taken whatever its name). Reading again takes only what is new.
class StationHistory {
public:
    struct Options {
        // Keep what is needed to read on where the last read stopped (the window's live
        // history); a one-off reader needs nothing of it and may read pipes too.
        bool resumable = true;
        CaptureFileKinds kinds = CaptureFileKinds::RegularOnly;
        int threads = 0;  // captures read at once; 0: one per processor
        // A folder stands for the captures below it; without, it is a file that cannot be read.
        bool folders = true;
    };

    struct Capture {
        std::string path;
        std::size_t sourceOrder = 0;  // where the sources named it, for messages in that order
        CaptureReader reader;
    };

    explicit StationHistory(std::vector<std::string> sources);
    StationHistory(std::vector<std::string> sources, Options options);

    // Looks for the captures of the sources and reads what each has gained, captures in
    // parallel. Returns whether any beacon came, went or changed.
    bool Refresh();

    // Ordered by path, byte by byte; a capture named twice is there twice.
    const std::vector<std::unique_ptr<Capture>>& Captures() const { return m_captures; }
    // Folders that could not be listed, as "folder: reason".
    const std::vector<std::string>& SourceErrors() const { return m_sourceErrors; }

    // Keeps what has been read in the file `file`, to be taken up by LoadCache in a later run.
    // The file is written through a temporary file beside it that takes its place when
    // complete. False when it cannot be written.
    bool SaveCache(const std::string& file) const;
    // Takes up a cache SaveCache wrote: the next Refresh takes each capture that is still the
    // file it was read from, with the same size and modification time, from the cache and reads
    // only what it gained since; the others are read as usual. False when the file is missing
    // or no such cache.
    bool LoadCache(const std::string& file);
    // How many captures the last Refresh took from the cache.
    std::size_t CapturesFromCache() const { return m_fromCache; }

    long long WithoutTime() const;
    // Beacons with a time, duplicates included.
    std::size_t BeaconsWithTime() const;

    // Calls visit(beacon, captureIndex) for every beacon with a time, in time order: of the
    // same time, the capture whose path sorts first comes first, and within a capture the
    // file order holds. A beacon with the same time and frame as one visited before is a
    // duplicate and left out. Returns the number of duplicates.
    template <typename Visit>
    long long VisitInTimeOrder(Visit&& visit) const;

private:
    std::vector<std::string> FindCaptures();

    std::vector<std::string> m_sources;
    Options m_options;
    std::vector<std::unique_ptr<Capture>> m_captures;
    std::vector<std::string> m_sourceErrors;
    // Working space of the reading threads, made when first needed; the first is kept for the
    // next reads (a live history reads every few seconds, mostly the one capture recorded).
    std::vector<std::unique_ptr<DecodingState>> m_scratch;
    // A cache taken up by LoadCache, until the next Refresh: its file, and where each
    // capture's state lies in it (offset, size).
    std::string m_cacheFile;
    std::unordered_map<std::string, std::pair<std::uint64_t, std::uint64_t>> m_cached;
    std::size_t m_fromCache = 0;
};

template <typename Visit>
long long StationHistory::VisitInTimeOrder(Visit&& visit) const {
    struct Cursor {
        const HistoryBeacon* next;
        const HistoryBeacon* end;
        std::size_t capture;
    };
    auto later = [](const Cursor& a, const Cursor& b) {
        return a.next->time != b.next->time ? a.next->time > b.next->time : a.capture > b.capture;
    };
    std::priority_queue<Cursor, std::vector<Cursor>, decltype(later)> cursors(later);
    for (std::size_t i = 0; i < m_captures.size(); ++i) {
        const auto& beacons = m_captures[i]->reader.Beacons();
        if (!beacons.empty()) {
            cursors.push({beacons.data(), beacons.data() + beacons.size(), i});
        }
    }

    long long duplicates = 0;
    // The frames seen at the current time; filled only once a second beacon has that time.
    bool started = false;
    BeaconTime runTime = 0;
    std::uint64_t firstHash = 0;
    std::unordered_set<std::uint64_t> runHashes;
    while (!cursors.empty()) {
        Cursor cursor = cursors.top();
        cursors.pop();
        // Take this capture's beacons while they come before every other capture's.
        const HistoryBeacon* limit = cursor.end;
        do {
            const HistoryBeacon& beacon = *cursor.next++;
            bool duplicate = false;
            if (!started || beacon.time != runTime) {
                started = true;
                runTime = beacon.time;
                firstHash = beacon.frameHash;
                if (!runHashes.empty()) {
                    runHashes.clear();
                }
            } else {
                if (runHashes.empty()) {
                    runHashes.insert(firstHash);
                }
                duplicate = !runHashes.insert(beacon.frameHash).second;
            }
            if (duplicate) {
                ++duplicates;
            } else {
                visit(beacon, cursor.capture);
            }
        } while (cursor.next != limit && (cursors.empty() || !later(cursor, cursors.top())));
        if (cursor.next != cursor.end) {
            cursors.push(cursor);
        }
    }
    return duplicates;
}

}  // namespace keldar
