// SPDX-License-Identifier: GPL-3.0-or-later
#include "decode_worker.h"

#include <QFile>
#include <QMetaObject>
#include <chrono>

#include "decode_capture_file.h"

namespace keldar {

namespace {

// How often the window hears of a running pass.
constexpr std::chrono::milliseconds kBatchInterval{16};
// A batch is sent before it grows past these, however little time has passed.
constexpr std::size_t kBatchBeacons = 1024;
constexpr std::size_t kBatchLogLines = 16384;
// Batches on their way to the window at most.
constexpr int kBatchesOnTheirWay = 4;

// What a pass carries over from the pass before, apart from the table.
void CopyCarriedState(const DecodingState& from, DecodingState& to) {
    to.Frame = from.Frame;
    to.FrameLength = from.FrameLength;
    to.EscapePending = from.EscapePending;
    to.CurrentTimestamp = from.CurrentTimestamp;
}

}  // namespace

// The pass's sink on the worker's thread: collects a batch and sends it when it is due.
class DecodeWorker::Sink : public DecodeSink {
public:
    Sink(DecodeWorker& worker, int generation) : m_worker(worker), m_generation(generation) {
        m_lastSent = std::chrono::steady_clock::now();
    }

    KeptLogs LogsKept() const override { return m_worker.m_kept; }
    void AppendFrameLog(std::string_view line) override {
        m_batch.frameLog.emplace_back(line);
        SendWhenFull();
    }
    void AppendBeaconLog(std::string_view line) override {
        m_batch.beaconLog.emplace_back(line);
        SendWhenFull();
    }
    void AppendHexDump(std::string_view line) override {
        m_batch.hexDump.emplace_back(line);
        SendWhenFull();
    }
    void BeaconStored(int n, const BeaconRecord& record) override {
        m_batch.beacons.emplace_back(n, record);
        SendWhenFull();
    }
    bool StopRequested() override {
        // Nothing new since the last question: the pass is inside a long record or a damaged
        // stretch, and what it has found waits for no more.
        const std::size_t items = Items();
        if ((items > 0 && items == m_itemsAtLastCheck) ||
            std::chrono::steady_clock::now() - m_lastSent >= kBatchInterval) {
            Send();
        }
        m_itemsAtLastCheck = Items();
        return m_worker.m_stop.load(std::memory_order_relaxed);
    }

    // Sends what was collected, also when that is nothing but a new count.
    void Send() {
        m_lastSent = std::chrono::steady_clock::now();
        const int count = m_worker.m_state->BeaconCount;
        if (Items() == 0 && count == m_sentCount) {
            return;
        }
        m_batch.beaconCount = count;
        m_sentCount = count;
        if (!m_worker.WaitForRoom()) {
            return;
        }
        auto batch = std::make_shared<DecodeBatch>(std::move(m_batch));
        m_batch = DecodeBatch{};
        m_worker.Post(m_generation, [worker = &m_worker, batch] {
            worker->MakeRoom();
            emit worker->decoded(*batch);
        });
    }

    void SetSentCount(int count) { m_sentCount = count; }

private:
    std::size_t Items() const {
        return m_batch.beacons.size() + m_batch.frameLog.size() + m_batch.beaconLog.size() +
               m_batch.hexDump.size();
    }

    void SendWhenFull() {
        if (m_batch.beacons.size() >= kBatchBeacons ||
            m_batch.frameLog.size() + m_batch.beaconLog.size() + m_batch.hexDump.size() >=
                kBatchLogLines) {
            Send();
        }
    }

    DecodeWorker& m_worker;
    int m_generation;
    DecodeBatch m_batch;
    int m_sentCount = -1;
    std::size_t m_itemsAtLastCheck = 0;
    std::chrono::steady_clock::time_point m_lastSent;
};

DecodeWorker::DecodeWorker(KeptLogs kept, QObject* parent)
    : QObject(parent), m_kept(kept), m_state(std::make_unique<DecodingState>()) {}

DecodeWorker::~DecodeWorker() {
    Stop();
}

void DecodeWorker::Start(const QStringList& files, const DecodingState& state) {
    Join();
    CopyCarriedState(state, *m_state);
    m_state->BeaconCount = state.BeaconCount;
    std::vector<std::string> paths;
    paths.reserve(static_cast<std::size_t>(files.size()));
    for (const QString& file : files) {
        paths.push_back(QFile::encodeName(file).toStdString());
    }
    m_stop = false;
    m_batchesOnTheirWay = 0;
    const int generation = ++m_generation;
    m_thread = std::thread(&DecodeWorker::Run, this, files, std::move(paths), generation);
}

void DecodeWorker::Stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_roomMade.notify_all();
    ++m_generation;  // whatever it sent and has not arrived yet is dropped
    Join();
}

void DecodeWorker::Join() {
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void DecodeWorker::TakeLeftState(DecodingState& state) {
    Join();
    CopyCarriedState(*m_state, state);
}

template <class Action>
void DecodeWorker::Post(int generation, Action action) {
    QMetaObject::invokeMethod(
        this,
        [this, generation, action = std::move(action)] {
            if (generation == m_generation) {
                action();
            }
        },
        Qt::QueuedConnection);
}

void DecodeWorker::MakeRoom() {
    {
        std::lock_guard lock(m_mutex);
        --m_batchesOnTheirWay;
    }
    m_roomMade.notify_all();
}

bool DecodeWorker::WaitForRoom() {
    std::unique_lock lock(m_mutex);
    m_roomMade.wait(lock, [this] { return m_stop || m_batchesOnTheirWay < kBatchesOnTheirWay; });
    if (m_stop) {
        return false;
    }
    ++m_batchesOnTheirWay;
    return true;
}

void DecodeWorker::Run(QStringList files, std::vector<std::string> paths, int generation) {
    Sink sink(*this, generation);
    sink.SetSentCount(m_state->BeaconCount);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const QString file = files[static_cast<qsizetype>(i)];
        Post(generation, [this, file] { emit fileStarted(file); });
        if (!paths[i].empty()) {
            const DecodeOutcome outcome = DecodeCaptureFile(
                paths[i], *m_state, sink, {}, kCaptureBlockBytes, CaptureFileKinds::RegularOnly);
            if (outcome.stopped || m_stop) {
                return;
            }
            sink.Send();
        }
        Post(generation, [this, file] { emit fileEnded(file); });
    }
    Post(generation, [this] { emit passEnded(); });
}

}  // namespace keldar
