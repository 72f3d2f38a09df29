// SPDX-License-Identifier: GPL-3.0-or-later
#include "history_loader.h"

#include <QPointer>

namespace keldar {

HistoryLoader::HistoryLoader(std::vector<std::string> sources, int gapSeconds,
                             std::string cacheFile, QObject* parent)
    : QObject(parent),
      m_history(std::move(sources)),
      m_gapSeconds(gapSeconds),
      m_cacheFile(std::move(cacheFile)) {
    // One job at a time, in the order asked: the history is never read and walked at once.
    m_pool.setMaxThreadCount(1);
}

HistoryLoader::~HistoryLoader() {
    // clear() drops the jobs that have not started, and waitForDone waits for the running one.
    // After this no job touches m_history, and the cache can be saved.
    m_pool.clear();
    m_pool.waitForDone();
    if (m_unsaved && !m_cacheFile.empty()) {
        m_history.SaveCache(m_cacheFile);
    }
}

void HistoryLoader::Refresh() {
    // m_pending counts the jobs that are queued or running, and each job lowers it when it ends.
    // Refresh passes always=false, so it sends a snapshot only when the history changed.
    ++m_pending;
    m_pool.start([this, parameters = m_parameters] { Work(true, parameters, false); });
}

void HistoryLoader::SetParameters(const std::array<int, kHistoryTraces>& parameters) {
    m_parameters = parameters;
    ++m_pending;
    // always=true sends a snapshot even when the history is unchanged, because the plotted
    // parameters have changed. Before any read, the job only lowers m_pending, and a later Refresh
    // picks up the stored m_parameters.
    m_pool.start([this, parameters] { Work(false, parameters, true); });
}

void HistoryLoader::Export(std::vector<TimeSpan> spans, OutputSelector selector, std::string path,
                           std::function<void(const QString& result)> done) {
    ++m_pending;
    m_pool.start([this, spans = std::move(spans), selector, path = std::move(path),
                  done = std::move(done)] {
        QStringList problems;
        const ProblemReport report = [&problems](const std::string& message) {
            problems.append(QString::fromLocal8Bit(message.c_str()));
        };
        // The file never takes the place of one of the captures.
        std::vector<std::string> captures;
        // The capture paths are handed to ExportToFile so that the output file never replaces one
        // of them.
        for (const auto& capture : m_history.Captures()) {
            captures.push_back(capture->path);
        }
        const ExportOutcome outcome = ExportToFile(
            path, captures, report,
            [&](TextSink& sink) { return ExportHistory(m_history, spans, selector, sink, report); },
            CaptureFileKinds::RegularOnly);
        // When the output fails, the result is only the problems joined by " - ". Otherwise it
        // reads, for example, "out.txt saved - p1 - p2", or just "out.txt saved" when there were
        // no problems.
        const QString result =
            outcome.outputFailed
                ? problems.join(QStringLiteral(" - "))
                : QString::fromLocal8Bit(path.c_str()) + QStringLiteral(" saved") +
                      (problems.isEmpty()
                           ? QString()
                           : QStringLiteral(" - ") + problems.join(QStringLiteral(" - ")));
        --m_pending;
        // done runs on the loader's thread through a queued call; it and the result are captured
        // by value.
        QMetaObject::invokeMethod(
            this, [done, result] { done(result); }, Qt::QueuedConnection);
    });
}

void HistoryLoader::Work(bool refresh, std::array<int, kHistoryTraces> parameters, bool always) {
    bool changed = false;
    const bool first = !m_timeline;
    if (refresh) {
        if (first && !m_cacheFile.empty()) {
            m_history.LoadCache(m_cacheFile);
        }
        // The first read counts as a change even when Refresh reports none, so a timeline is
        // always built and shown at least once.
        changed = m_history.Refresh() || first;
        // Captures taken whole from the cache are in it already.
        m_unsaved =
            m_unsaved || (changed && m_history.CapturesFromCache() < m_history.Captures().size());
    }
    if (changed) {
        m_timeline =
            std::make_shared<const HistoryTimeline>(BuildTimeline(m_history, m_gapSeconds));
        // A new timeline drops every computed series, so each series is worked out again from the
        // refreshed history.
        m_series.clear();
    }
    if (!m_timeline) {
        --m_pending;
        return;  // nothing read yet: the first read will show the parameters
    }
    auto snapshot = std::make_shared<HistorySnapshot>();
    snapshot->timeline = m_timeline;
    snapshot->parameters = parameters;
    // kept holds only the parameters still plotted; two slots with the same k share one series.
    std::map<int, std::shared_ptr<const std::vector<double>>> kept;
    for (int slot = 0; slot < kHistoryTraces; ++slot) {
        const int k = parameters[static_cast<std::size_t>(slot)];
        // 0 marks an empty slot, which gets no series.
        if (k == 0) {
            continue;
        }
        auto& series = m_series[k];
        if (!series) {
            series = std::make_shared<const std::vector<double>>(ParameterSeries(m_history, k));
        }
        snapshot->series[static_cast<std::size_t>(slot)] = series;
        kept[k] = series;
    }
    m_series = std::move(kept);  // values of parameters no longer plotted are let go
    for (const auto& capture : m_history.Captures()) {
        if (!capture->reader.Error().empty()) {
            snapshot->problems.push_back(capture->path + ": " + capture->reader.Error());
        }
    }
    for (const std::string& error : m_history.SourceErrors()) {
        snapshot->problems.push_back(error);
    }
    --m_pending;
    // A refresh that found nothing new sends nothing.
    if (changed || always) {
        QMetaObject::invokeMethod(
            this,
            [this, snapshot = std::shared_ptr<const HistorySnapshot>(std::move(snapshot))] {
                emit SnapshotReady(snapshot);
            },
            Qt::QueuedConnection);
    }
    // After the first read, while the window draws it: the next opening starts from here.
    if (first && refresh && m_unsaved && !m_cacheFile.empty()) {
        // The save comes after the snapshot has been posted. A failed save leaves m_unsaved set,
        // so the destructor tries again.
        m_unsaved = !m_history.SaveCache(m_cacheFile);
    }
}

}  // namespace keldar
