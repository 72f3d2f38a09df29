// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "beacon_table.h"
#include "history_timeline.h"
#include "station_history.h"

namespace keldar {

// The newest beacon of the history: the last one in time order.
struct NewestBeacon {
    BeaconTime time = 0;
    BeaconRecord values;
    long long pass = 0;  // its pass number
};

// The history as the page sees it at one moment; never changed once made.
struct WebSnapshot {
    std::shared_ptr<const HistoryTimeline> timeline;
    std::optional<NewestBeacon> newest;
    // Captures that could not be read and folders that could not be listed, "path: reason".
    std::vector<std::string> problems;
    std::uint64_t generation = 0;  // counts the changes of the history
};

// What a request may read on the reading thread: the history itself, its snapshot, and the
// values of a parameter in the timeline's order (kept for the few parameters asked last).
class WebHistoryAccess {
public:
    virtual ~WebHistoryAccess() = default;
    virtual const StationHistory& History() const = 0;
    virtual const WebSnapshot& Snapshot() const = 0;
    // The values of each parameter of `ks`; those not kept are decoded in one walk.
    virtual std::vector<std::shared_ptr<const std::vector<double>>> Series(
        const std::vector<int>& ks) = 0;
};

// A station's history read off the server's thread: the first time every capture, afterwards
// only what is new. Each change comes back on the owner's thread as a new snapshot.
class WebHistory : public QObject {
    Q_OBJECT
public:
    WebHistory(std::vector<std::string> sources, int gapSeconds, QObject* parent = nullptr);
    // Waits for the work under way.
    ~WebHistory() override;

    // Reads what is new; asked again while a read waits, it reads once.
    void Refresh();
    // The last snapshot; empty before the first read is done.
    std::shared_ptr<const WebSnapshot> Snapshot() const { return m_snapshot; }

    // Runs `work` on the reading thread, after the reads asked before, and hands its result
    // to `done` on this object's thread.
    template <typename Result>
    void Run(std::function<Result(WebHistoryAccess&)> work, std::function<void(Result)> done);

signals:
    void Changed();

private:
    class Access;
    // Runs `job` on the reading thread; what it returns runs on the owner's thread.
    void Start(std::function<std::function<void()>(WebHistoryAccess&)> job);
    void Read();

    QThreadPool m_pool;
    std::atomic<bool> m_readWaiting{false};
    std::shared_ptr<const WebSnapshot> m_snapshot;  // the owner's thread
    std::unique_ptr<Access> m_access;               // the reading thread
};

template <typename Result>
void WebHistory::Run(std::function<Result(WebHistoryAccess&)> work,
                     std::function<void(Result)> done) {
    Start([work = std::move(work), done = std::move(done)](WebHistoryAccess& access) {
        auto result = std::make_shared<Result>(work(access));
        return std::function<void()>([done, result] { done(std::move(*result)); });
    });
}

}  // namespace keldar
