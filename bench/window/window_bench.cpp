// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's start-up beside a Qt window with one widget (each a process of its own,
// from its start to its first paint), and with a full beacon table (32767 beacons): opening and
// plotting the whole capture, switching the plotted parameter (each of the 27, the slowest
// shown), switching between bars and line, one zoom step of
// the chart, the pointer resting on the chart, and how long a posted event waits while a long
// decode pass runs, and the memory a capture of millions of tiny records takes. Runs offscreen
// unless a display is set.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "chart.h"
#include "file_dialog.h"
#include "main_view.h"
#include "main_window.h"
#include "message_box.h"
#include "option_group.h"
#include "sample_capture.h"
#include "window_benchmark_main.h"

namespace {

using Clock = std::chrono::steady_clock;

class ChoosingDialog : public keldar::toolkit::FileDialogAdapter {
public:
    QString path;
    keldar::toolkit::OpenDialogResult ShowOpen(QWidget*,
                                               const keldar::toolkit::OpenDialogRequest&) override {
        return {keldar::toolkit::OpenDialogResult::Outcome::Chosen, path};
    }
};

class SilentMessages : public keldar::toolkit::MessageBoxAdapter {
public:
    void Show(QWidget*, const QString&) override {}
};

// A capture of 32767 beacons, each after its timestamp record, written once for the run.
struct Capture {
    QTemporaryDir directory;
    QString path;
    Capture() {
        const keldar::Bytes bytes = keldar::GenerateSampleCapture(
            {.beacons = 32767, .timestamps = keldar::TimestampStyle::Text});
        path = directory.filePath("full.kss");
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<qint64>(bytes.size()));
        }
    }
};

const Capture& FullCapture() {
    static Capture capture;
    return capture;
}

QCheckBox* BarsCheckBox(const keldar::MainWindow& window) {
    return window.findChild<QCheckBox*>(QStringLiteral("barsCheckBox"));
}

struct Program {
    ChoosingDialog dialog;
    SilentMessages messages;
    keldar::MainWindow window{{&dialog, &messages, FullCapture().directory.path(), {}, {}}};

    Program() {
        dialog.path = FullCapture().path;
        window.show();
        QCoreApplication::processEvents();
    }
    void Open() {
        window.findChild<QAction*>(QStringLiteral("openAction"))->trigger();
        // The pass runs on its worker; the window applies what it hands over.
        while (window.Decoding()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        // The chart's one redraw and the repaint of the window.
        QCoreApplication::processEvents();
    }
};

double PeakResidentMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// One start of a probe program beside this benchmark: its figures, or none when it failed.
struct StartUp {
    double totalMs = 0;
    double appMs = 0;
    double buildMs = 0;
    double paintMs = 0;
    double peakRssMb = 0;
};
std::optional<StartUp> StartProbe(const QString& program) {
    QProcess probe;
    const auto now = Clock::now().time_since_epoch();
    probe.start(QDir(QCoreApplication::applicationDirPath()).filePath(program),
                {QString::number(std::chrono::nanoseconds(now).count())});
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0) {
        return std::nullopt;
    }
    const QList<QByteArray> fields = probe.readAllStandardOutput().simplified().split(' ');
    if (fields.size() != 5) {
        return std::nullopt;
    }
    return StartUp{fields[0].toDouble(), fields[1].toDouble(), fields[2].toDouble(),
                   fields[3].toDouble(), fields[4].toDouble()};
}

double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// From the process's start to the window's first paint, the main window and a Qt window with one
// widget by turns, so that both meet the same load of the machine; medians, and the main
// window's time as a multiple of the other's.
void BM_StartUp(benchmark::State& state) {
    std::vector<double> hello;
    std::vector<double> window;
    std::vector<double> app;
    std::vector<double> build;
    std::vector<double> paint;
    double helloRss = 0;
    double windowRss = 0;
    for (auto _ : state) {
        const auto first = StartProbe(QStringLiteral("hello_window_probe"));
        const auto second = StartProbe(QStringLiteral("startup_probe"));
        if (!first || !second) {
            state.SkipWithError("a probe program did not paint its window");
            return;
        }
        hello.push_back(first->totalMs);
        window.push_back(second->totalMs);
        app.push_back(second->appMs);
        build.push_back(second->buildMs);
        paint.push_back(second->paintMs);
        helloRss = std::max(helloRss, first->peakRssMb);
        windowRss = std::max(windowRss, second->peakRssMb);
        state.SetIterationTime(second->totalMs / 1000.0);
    }
    state.counters["hello_ms"] = Median(hello);
    state.counters["window_ms"] = Median(window);
    state.counters["x_hello"] = Median(window) / std::max(1e-9, Median(hello));
    state.counters["app_ms"] = Median(app);
    state.counters["build_ms"] = Median(build);
    state.counters["paint_ms"] = Median(paint);
    state.counters["hello_rss_mb"] = helloRss;
    state.counters["window_rss_mb"] = windowRss;
}
BENCHMARK(BM_StartUp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

// Runs first, so that the process's peak is this capture's. Every record gets a frame log
// line: 8 million of them, with the window keeping the newest 10,000.
void BM_OpenManyTinyRecords(benchmark::State& state) {
    constexpr int kRecords = 8'000'000;
    QTemporaryDir directory;
    const QString path = directory.filePath("tiny.kss");
    {
        QByteArray record("\xC0\x01\xC0", 3);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(record.repeated(kRecords)) < 0) {
            state.SkipWithError("cannot write the capture");
            return;
        }
    }
    const double before = PeakResidentMegabytes();
    int frameLogLines = 0;
    for (auto _ : state) {
        Program program;
        program.dialog.path = path;
        program.Open();
        frameLogLines = static_cast<int>(program.window.Logs().FrameLines());
    }
    state.counters["capture_mb"] = 3.0 * kRecords / 1e6;
    state.counters["frame_log_lines"] = frameLogLines;
    state.counters["peak_rss_mb_before"] = before;
    state.counters["peak_rss_mb"] = PeakResidentMegabytes();
}
BENCHMARK(BM_OpenManyTinyRecords)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->MeasureProcessCPUTime();

void BM_OpenDecodePlot(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto program = std::make_unique<Program>();
        state.ResumeTiming();
        program->Open();
        state.PauseTiming();
        if (program->window.State().BeaconCount != 32767) {
            state.SkipWithError("the capture did not decode to 32767 beacons");
        }
        program.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenDecodePlot)->Unit(benchmark::kMillisecond)->Iterations(5)->MeasureProcessCPUTime();

// Argument: 1 for bars, 0 for a line.
void BM_SwitchParameter(benchmark::State& state) {
    Program program;
    program.Open();
    if (BarsCheckBox(program.window)->isChecked() != (state.range(0) == 1)) {
        BarsCheckBox(program.window)->click();
    }
    int k = 6;
    for (auto _ : state) {
        k = k == 6 ? 13 : 6;
        program.window
            .findChild<QRadioButton*>(keldar::MainView::GridControlName("parameterSelector", k))
            ->setChecked(true);
        QCoreApplication::processEvents();
    }
    state.SetLabel(state.range(0) == 1 ? "bars" : "line");
}
BENCHMARK(BM_SwitchParameter)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void ChooseKind(Program& program, bool bars);

// This thread's processor time: on a machine shared with other work, wall time also counts
// the waits for a core.
double ThreadCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Each of the 27 parameters selected in turn, each switch timed to its repaint: the slowest
// switch, the parameter it plotted, and the mean, in wall time and in processor time.
// Argument: 1 for bars, 0 for a line.
void BM_SwitchEveryParameter(benchmark::State& state) {
    Program program;
    program.Open();
    ChooseKind(program, state.range(0) == 1);
    double worst = 0.0;
    int worstParameter = 0;
    double total = 0.0;
    double worstCpu = 0.0;
    int worstCpuParameter = 0;
    double totalCpu = 0.0;
    long switches = 0;
    for (auto _ : state) {
        for (int k = 1; k <= 27; ++k) {
            auto* selector = program.window.findChild<QRadioButton*>(
                keldar::MainView::GridControlName("parameterSelector", k));
            const auto start = Clock::now();
            const double startCpu = ThreadCpuMilliseconds();
            selector->setChecked(true);
            QCoreApplication::processEvents();
            const double cpu = ThreadCpuMilliseconds() - startCpu;
            const double ms =
                std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            total += ms;
            totalCpu += cpu;
            ++switches;
            if (ms > worst) {
                worst = ms;
                worstParameter = k;
            }
            if (cpu > worstCpu) {
                worstCpu = cpu;
                worstCpuParameter = k;
            }
        }
    }
    const double count = std::max(1.0, static_cast<double>(switches));
    state.counters["worst_ms"] = worst;
    state.counters["worst_parameter"] = worstParameter;
    state.counters["mean_ms"] = total / count;
    state.counters["worst_cpu_ms"] = worstCpu;
    state.counters["worst_cpu_parameter"] = worstCpuParameter;
    state.counters["mean_cpu_ms"] = totalCpu / count;
    state.SetLabel(state.range(0) == 1 ? "bars" : "line");
}
BENCHMARK(BM_SwitchEveryParameter)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ToggleBarsAndLine(benchmark::State& state) {
    Program program;
    program.Open();
    for (auto _ : state) {
        BarsCheckBox(program.window)->click();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_ToggleBarsAndLine)->Unit(benchmark::kMillisecond);

keldar::toolkit::Chart* ChartOf(const keldar::MainWindow& window) {
    return window.findChild<keldar::toolkit::Chart*>(QStringLiteral("chart"));
}

// Puts the chart into the given kind (argument 1: bars, 0: line) after opening.
void ChooseKind(Program& program, bool bars) {
    if (BarsCheckBox(program.window)->isChecked() != bars) {
        BarsCheckBox(program.window)->click();
    }
    QCoreApplication::processEvents();
}

// One notch of the wheel over the chart, zooming in and out by turns, with its redraw.
void BM_ChartZoomStep(benchmark::State& state) {
    Program program;
    program.Open();
    ChooseKind(program, state.range(0) == 1);
    keldar::toolkit::Chart* chart = ChartOf(program.window);
    const QPoint at(chart->axisRect()->left() + chart->axisRect()->width() / 3,
                    chart->axisRect()->center().y());
    int notch = 1;
    for (auto _ : state) {
        QWheelEvent wheel(QPointF(at), QPointF(chart->mapToGlobal(at)), QPoint(),
                          QPoint(0, 120 * notch), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QCoreApplication::sendEvent(chart, &wheel);
        QCoreApplication::processEvents();
        notch = -notch;
    }
    state.SetLabel(state.range(0) == 1 ? "bars" : "line");
}
BENCHMARK(BM_ChartZoomStep)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The pointer resting on the chart: finding the beacon under it and showing its description.
void BM_ChartHover(benchmark::State& state) {
    Program program;
    program.Open();
    ChooseKind(program, state.range(0) == 1);
    keldar::toolkit::Chart* chart = ChartOf(program.window);
    const QRect area = chart->axisRect()->rect();
    int step = 0;
    for (auto _ : state) {
        // Across the plot, low down where the bars are.
        const QPoint at(area.left() + (step * 37) % area.width(), area.bottom() - 20);
        ++step;
        QHelpEvent hover(QEvent::ToolTip, at, chart->mapToGlobal(at));
        QCoreApplication::sendEvent(chart, &hover);
        QCoreApplication::processEvents();
    }
    QToolTip::hideText();
    state.SetLabel(state.range(0) == 1 ? "bars" : "line");
}
BENCHMARK(BM_ChartHover)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// A probe posted again each time it runs measures how long a posted event waits while the
// window takes in what the decode pass hands it.
void BM_EventDelayDuringPass(benchmark::State& state) {
    double worst = 0.0;
    double total = 0.0;
    long handled = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto program = std::make_unique<Program>();
        state.ResumeTiming();
        struct Probe {
            keldar::MainWindow* window;
            Clock::time_point posted;
            double* worst;
            double* total;
            long* handled;
            void Post() {
                posted = Clock::now();
                QMetaObject::invokeMethod(
                    window,
                    [this] {
                        const double ms =
                            std::chrono::duration<double, std::milli>(Clock::now() - posted)
                                .count();
                        *worst = std::max(*worst, ms);
                        *total += ms;
                        ++*handled;
                        if (window->Decoding()) {
                            Post();
                        }
                    },
                    Qt::QueuedConnection);
            }
        } probe{&program->window, {}, &worst, &total, &handled};
        probe.Post();
        program->Open();
        state.PauseTiming();
        program.reset();
        state.ResumeTiming();
    }
    state.counters["worst_delay_ms"] = worst;
    state.counters["mean_delay_ms"] = handled > 0 ? total / static_cast<double>(handled) : 0.0;
    state.counters["events"] = static_cast<double>(handled);
}
BENCHMARK(BM_EventDelayDuringPass)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarksWithWindows(argc, argv);
}
