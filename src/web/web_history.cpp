// SPDX-License-Identifier: GPL-3.0-or-later
#include "web_history.h"

#include <QPointer>
#include <algorithm>

namespace keldar {

namespace {

// Parameters whose values stay decoded for the next request (the page plots up to four).
constexpr std::size_t kSeriesKept = 8;

}  // namespace

class WebHistory::Access : public WebHistoryAccess {
public:
    Access(std::vector<std::string> sources, int gapSeconds)
        : m_history(std::move(sources)), m_gapSeconds(gapSeconds) {}

    const StationHistory& History() const override { return m_history; }
    const WebSnapshot& Snapshot() const override { return *m_snapshot; }
    bool HasSnapshot() const { return m_snapshot != nullptr; }

    std::vector<std::shared_ptr<const std::vector<double>>> Series(
        const std::vector<int>& ks) override {
        std::vector<int> missing;
        for (int k : ks) {
            if (!Kept(k) && std::find(missing.begin(), missing.end(), k) == missing.end()) {
                missing.push_back(k);
            }
        }
        if (!missing.empty()) {
            auto decoded = ParameterSeries(m_history, missing);
            for (std::size_t i = 0; i < missing.size(); ++i) {
                m_series.emplace_front(
                    missing[i], std::make_shared<const std::vector<double>>(std::move(decoded[i])));
            }
        }
        std::vector<std::shared_ptr<const std::vector<double>>> series;
        for (int k : ks) {
            series.push_back(Kept(k));
        }
        while (m_series.size() > std::max(kSeriesKept, ks.size())) {
            m_series.pop_back();
        }
        return series;
    }

    // Reads what is new; returns the new snapshot when anything changed.
    std::shared_ptr<const WebSnapshot> Read() {
        const bool changed = m_history.Refresh() || !m_snapshot;
        if (!changed) {
            return nullptr;
        }
        auto snapshot = std::make_shared<WebSnapshot>();
        auto timeline =
            std::make_shared<const HistoryTimeline>(BuildTimeline(m_history, m_gapSeconds));
        snapshot->timeline = timeline;
        snapshot->newest = Newest(*timeline);
        for (const auto& capture : m_history.Captures()) {
            if (!capture->reader.Error().empty()) {
                snapshot->problems.push_back(capture->path + ": " + capture->reader.Error());
            }
        }
        for (const std::string& error : m_history.SourceErrors()) {
            snapshot->problems.push_back(error);
        }
        snapshot->generation = m_snapshot ? m_snapshot->generation + 1 : 1;
        m_snapshot = snapshot;
        m_series.clear();
        return snapshot;
    }

private:
    // The values of parameter k when they are kept, moved to the front as asked last.
    std::shared_ptr<const std::vector<double>> Kept(int k) {
        for (auto it = m_series.begin(); it != m_series.end(); ++it) {
            if (it->first == k) {
                m_series.splice(m_series.begin(), m_series, it);
                return m_series.front().second;
            }
        }
        return nullptr;
    }

    // The last beacon in time order: of the latest time, the one of the capture whose path
    // sorts last, and within it the last in file order.
    std::optional<NewestBeacon> Newest(const HistoryTimeline& timeline) const {
        const HistoryBeacon* newest = nullptr;
        for (const auto& capture : m_history.Captures()) {
            const auto& beacons = capture->reader.Beacons();
            if (!beacons.empty() && (!newest || beacons.back().time >= newest->time)) {
                newest = &beacons.back();
            }
        }
        if (!newest || timeline.passes.empty()) {
            return std::nullopt;
        }
        NewestBeacon beacon;
        beacon.time = newest->time;
        newest->DecodeValues(beacon.values);
        beacon.pass = timeline.passes.back().number;
        return beacon;
    }

    StationHistory m_history;
    int m_gapSeconds;
    std::shared_ptr<const WebSnapshot> m_snapshot;
    std::list<std::pair<int, std::shared_ptr<const std::vector<double>>>> m_series;
};

WebHistory::WebHistory(std::vector<std::string> sources, int gapSeconds, QObject* parent)
    : QObject(parent), m_access(std::make_unique<Access>(std::move(sources), gapSeconds)) {
    // One job at a time, in the order asked: the history is never read and walked at once.
    m_pool.setMaxThreadCount(1);
}

WebHistory::~WebHistory() {
    m_pool.clear();
    m_pool.waitForDone();
}

void WebHistory::Refresh() {
    if (m_readWaiting.exchange(true)) {
        return;  // the read waiting will see this news too
    }
    m_pool.start([this] { Read(); });
}

void WebHistory::Read() {
    m_readWaiting = false;
    if (auto snapshot = m_access->Read()) {
        QMetaObject::invokeMethod(
            this,
            [this, snapshot] {
                m_snapshot = snapshot;
                emit Changed();
            },
            Qt::QueuedConnection);
    }
}

void WebHistory::Start(std::function<std::function<void()>(WebHistoryAccess&)> job) {
    m_pool.start([this, job = std::move(job)] {
        if (!m_access->HasSnapshot()) {
            Read();
        }
        std::function<void()> done = job(*m_access);
        QMetaObject::invokeMethod(this, std::move(done), Qt::QueuedConnection);
    });
}

}  // namespace keldar
