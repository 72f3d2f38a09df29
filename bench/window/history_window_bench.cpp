// SPDX-License-Identifier: GPL-3.0-or-later
// The History window on a generated year (1,000,100 beacons in 365 daily captures): opening it
// until the plot is drawn, adding a trace, one zoom step and one pan step with four traces, and
// its resident memory, in wall time and in CPU time of the whole process. Runs offscreen unless a
// display is set. With KELDAR_HISTORY_PICTURE set to a file name, it also saves a picture of the
// window with four traces over ten days there.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <chrono>
#include <ctime>
#include <fstream>

#include "history_window.h"
#include "station_history_sample.h"
#include "window_benchmark_main.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr keldar::StationHistoryRecipe kYear{
    .days = 365, .passesPerDay = 5, .beaconsPerPass = 548, .beaconSpacingSeconds = 2};

const QString& Folder() {
    static QTemporaryDir dir;
    static const QString folder = [] {
        std::string error;
        if (!keldar::WriteStationHistory(kYear, dir.path().toStdString(), error)) {
            qFatal("%s", error.c_str());
        }
        return dir.path();
    }();
    return folder;
}

// CPU time of the whole process (every thread), in milliseconds.
double ProcessCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double ResidentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1e6;
}

// Waits until `done` holds, letting the window's events run.
void WaitUntil(keldar::HistoryWindow& window, const std::function<bool()>& done) {
    QSignalSpy shown(&window, &keldar::HistoryWindow::SnapshotShown);
    while (!done()) {
        shown.wait(5);
    }
}

keldar::toolkit::TimePlot* Plot(keldar::HistoryWindow& window) {
    return window.findChild<keldar::toolkit::TimePlot*>(QStringLiteral("historyPlot"));
}

void Wheel(QWidget* widget, QPoint at, int notches) {
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(widget, &wheel);
}

// The cache folder of the run, emptied for a first opening.
QString CacheFolder() {
    static QTemporaryDir dir;
    static const bool set = qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.path()));
    (void)set;
    return dir.path();
}

// Adding the first to the fourth trace, each until it is drawn; then the zoom and pan steps,
// the memory, and the picture.
void BM_FourTraces(benchmark::State& state) {
    CacheFolder();
    keldar::HistoryWindow window({Folder()}, QString());
    window.resize(1400, 800);
    window.show();
    WaitUntil(window, [&] { return window.Snapshot() != nullptr; });
    keldar::toolkit::TimePlot* plot = Plot(window);
    const int parameters[] = {6, 18, 13, 7};  // battery, its temperature, a panel's, a current
    double addMs[4] = {}, addCpuMs[4] = {};
    double zoomMs = 0, panMs = 0, zoomCpuMs = 0, panCpuMs = 0;
    for (auto _ : state) {
        for (int slot = 0; slot < 4; ++slot) {
            window.RemoveParameter(parameters[slot]);
        }
        WaitUntil(window, [&] { return !plot->HasTrace(0); });
        for (int slot = 0; slot < 4; ++slot) {
            const auto start = Clock::now();
            const double cpu = ProcessCpuMs();
            window.AddParameter(parameters[slot]);
            WaitUntil(window, [&] { return plot->HasTrace(slot); });
            plot->replot(QCustomPlot::rpImmediateRefresh);
            addMs[slot] = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            addCpuMs[slot] = ProcessCpuMs() - cpu;
        }
        const QRect area = plot->axisRect()->rect();
        constexpr int kSteps = 20;
        auto start = Clock::now();
        double cpu = ProcessCpuMs();
        for (int i = 0; i < kSteps; ++i) {
            Wheel(plot, area.center(), 1);
            plot->replot(QCustomPlot::rpImmediateRefresh);
        }
        zoomMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / kSteps;
        zoomCpuMs = (ProcessCpuMs() - cpu) / kSteps;
        start = Clock::now();
        cpu = ProcessCpuMs();
        for (int i = 0; i < kSteps; ++i) {
            const QCPRange view = plot->TimeInView();
            plot->ShowTime(view.lower + view.size() / 50, view.upper + view.size() / 50);
            plot->replot(QCustomPlot::rpImmediateRefresh);
        }
        panMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / kSteps;
        panCpuMs = (ProcessCpuMs() - cpu) / kSteps;
        plot->ShowEverything();
    }
    for (int slot = 0; slot < 4; ++slot) {
        state.counters["add_trace_" + std::to_string(slot + 1) + "_ms"] = addMs[slot];
        state.counters["add_trace_" + std::to_string(slot + 1) + "_cpu_ms"] = addCpuMs[slot];
    }
    state.counters["zoom_step_ms"] = zoomMs;
    state.counters["zoom_step_cpu_ms"] = zoomCpuMs;
    state.counters["pan_step_ms"] = panMs;
    state.counters["pan_step_cpu_ms"] = panCpuMs;
    state.counters["resident_MB"] = ResidentMegabytes();

    const QByteArray picture = qgetenv("KELDAR_HISTORY_PICTURE");
    if (!picture.isEmpty()) {
        const auto& seconds = window.Snapshot()->timeline->seconds;
        plot->ShowTime(seconds.front() + 40 * 86400, seconds.front() + 43 * 86400);
        plot->replot(QCustomPlot::rpImmediateRefresh);
        window.grab().save(QString::fromLocal8Bit(picture));
    }
}
BENCHMARK(BM_FourTraces)->Iterations(1)->Unit(benchmark::kMillisecond);

// Opening: from the window's creation to the plot of the whole history drawn; the first time
// (every capture read), and again with the cache the first opening left.
void BM_OpenUntilDrawn(benchmark::State& state) {
    Folder();
    const bool again = state.range(0) == 1;
    {
        QDir(CacheFolder() + "/keldar").removeRecursively();
        keldar::HistoryWindow first({Folder()}, QString());
        WaitUntil(first, [&] { return first.Snapshot() != nullptr; });
    }
    for (auto _ : state) {
        if (!again) {
            QDir(CacheFolder() + "/keldar").removeRecursively();
        }
        const auto start = Clock::now();
        keldar::HistoryWindow window({Folder()}, QString());
        window.show();
        WaitUntil(window, [&] { return window.Snapshot() != nullptr; });
        Plot(window)->replot(QCustomPlot::rpImmediateRefresh);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}
BENCHMARK(BM_OpenUntilDrawn)
    ->ArgName("again")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarksWithWindows(argc, argv);
}
