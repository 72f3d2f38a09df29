// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QThreadPool>
#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "history_export.h"
#include "history_timeline.h"
#include "station_history.h"

namespace keldar {

inline constexpr int kHistoryTraces = 4;

// What the History window shows at one moment: the timeline and the values of the parameters
// it plots (0: none), in the timeline's order.
struct HistorySnapshot {
    std::shared_ptr<const HistoryTimeline> timeline;
    std::array<int, kHistoryTraces> parameters{};
    std::array<std::shared_ptr<const std::vector<double>>, kHistoryTraces> series{};
    // Captures that could not be read and folders that could not be listed, "path: reason".
    std::vector<std::string> problems;
};

// Reads a station history off the window's thread: the first time every capture, afterwards
// only what is new. Each result comes back on the window's thread as a snapshot.
class HistoryLoader : public QObject {
    Q_OBJECT
public:
    // `cacheFile`: where what was read is kept for the next time (none when empty); the first
    // read takes from it every capture that has not changed since.
    HistoryLoader(std::vector<std::string> sources, int gapSeconds, std::string cacheFile = {},
                  QObject* parent = nullptr);
    // Waits for a read in progress, and keeps what is new in the cache.
    ~HistoryLoader() override;

    // Reads what is new; a snapshot follows when anything changed (always the first time).
    void Refresh();
    // The parameters to plot; a snapshot with their values follows.
    void SetParameters(const std::array<int, kHistoryTraces>& parameters);
    // Writes the beacons of the spans to the file `path` as keldar-decode writes `selector`;
    // `done` learns on the window's thread what came of it: "<path> saved" or the problems.
    void Export(std::vector<TimeSpan> spans, OutputSelector selector, std::string path,
                std::function<void(const QString& result)> done);
    // A read or a computation is under way or waiting.
    bool Busy() const { return m_pending > 0; }

signals:
    void SnapshotReady(std::shared_ptr<const HistorySnapshot> snapshot);

private:
    // Runs on the reading thread; `refresh` reads the sources first.
    void Work(bool refresh, std::array<int, kHistoryTraces> parameters, bool always);

    QThreadPool m_pool;
    std::atomic<int> m_pending{0};
    std::array<int, kHistoryTraces> m_parameters{};
    // Touched by the reading thread only.
    StationHistory m_history;
    int m_gapSeconds;
    std::shared_ptr<const HistoryTimeline> m_timeline;
    std::map<int, std::shared_ptr<const std::vector<double>>> m_series;
    std::string m_cacheFile;
    bool m_unsaved = false;  // read since the cache was last written
};

}  // namespace keldar
