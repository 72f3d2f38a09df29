// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "decode_sink.h"
#include "decoding_state.h"

namespace keldar {

// What a pass found since its last batch, in the order it was found.
struct DecodeBatch {
    std::vector<std::pair<int, BeaconRecord>> beacons;  // table entries stored
    int beaconCount = 0;                                // the count after them
    std::vector<std::string> frameLog;                  // byte strings, as the sink got them
    std::vector<std::string> beaconLog;
    std::vector<std::string> hexDump;  // only when the worker keeps it
};

// Runs the Open command's decode pass over its files on a thread of its own and hands the
// results to the thread that started it as queued signals, in order: a file starts, batches of
// what was decoded (about every 16 ms, and at once when the pass finds nothing new for a
// while, inside a long record), the file ends, ..., the pass ends. A stopped pass
// sends nothing more. Only a few batches are on their way at any time: a window that falls
// behind holds the pass back rather than letting the batches fill the memory.
class DecodeWorker : public QObject {
    Q_OBJECT
public:
    explicit DecodeWorker(KeptLogs kept, QObject* parent = nullptr);
    // Stops the pass and waits for its thread, which takes no longer than one question
    // whether to stop.
    ~DecodeWorker() override;

    // Starts a pass over `files` (empty entries are skipped) that takes up from `state` as a
    // pass on the window's thread would: the frame buffer, the escape, the timestamp and the
    // count go on from where they are. Only while no pass runs.
    void Start(const QStringList& files, const DecodingState& state);
    // Asks the running pass to stop at once; nothing more arrives from it.
    void Stop();
    bool Running() const { return m_thread.joinable(); }
    // After passEnded: the frame buffer, escape and timestamp the pass left, into `state`
    // (once the worker's thread has returned).
    void TakeLeftState(DecodingState& state);

signals:
    void fileStarted(const QString& file);
    void decoded(const keldar::DecodeBatch& batch);
    void fileEnded(const QString& file);
    void passEnded();

private:
    class Sink;

    void Run(QStringList files, std::vector<std::string> paths, int generation);
    // On the worker's thread: hands `action` to the starting thread, unless the pass is
    // stopped or a newer one runs.
    template <class Action>
    void Post(int generation, Action action);
    // On the worker's thread: waits while the window has as many batches as it may hold.
    // False when the pass is stopped meanwhile.
    bool WaitForRoom();
    // On the starting thread, as a batch arrives.
    void MakeRoom();
    void Join();

    KeptLogs m_kept;
    std::unique_ptr<DecodingState> m_state;  // the pass's own, on the worker's thread
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    int m_generation = 0;  // of the latest pass, on the starting thread
    std::mutex m_mutex;
    std::condition_variable m_roomMade;
    int m_batchesOnTheirWay = 0;  // guarded by m_mutex
};

}  // namespace keldar
