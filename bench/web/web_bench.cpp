// SPDX-License-Identifier: GPL-3.0-or-later
// The station's web page on a history of 1,000,000 beacons in 365 daily captures (about 300 MB,
// generated once for the run): /api/series for four traces over everything, the page's first
// load in headless chromium until its chart is drawn, and a beacon from the modem's socket to
// the page, against keldar-receive as its own process.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "benchmark_main.h"
#include "capture_builder.h"
#include "parameter_limits.h"
#include "station_history_sample.h"
#include "station_processes.h"
#include "web_history.h"
#include "web_server.h"

namespace {

using keldar::testing::DevToolsBrowser;

// 365 days, 5 passes a day of 548 beacons 2 s apart: 1,000,100 beacons.
constexpr keldar::StationHistoryRecipe kYear{
    .days = 365, .passesPerDay = 5, .beaconsPerPass = 548, .beaconSpacingSeconds = 2};

QTemporaryDir& Work() {
    static QTemporaryDir work;
    return work;
}

const QString& Folder() {
    static const QString folder = [] {
        const QString path = Work().filePath(QStringLiteral("captures"));
        std::string error;
        if (!keldar::WriteStationHistory(kYear, path.toStdString(), error)) {
            std::fprintf(stderr, "web_bench: %s\n", error.c_str());
            std::exit(1);
        }
        return path;
    }();
    return folder;
}

// One GET on a new connection to the server: the whole answer, headers and body.
QByteArray Fetch(quint16 port, const QByteArray& path) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    socket.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                 "\r\nConnection: close\r\n\r\n");
    QByteArray answer;
    DevToolsBrowser::Wait(
        [&] {
            answer += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        60'000);
    return answer + socket.readAll();
}

// The server in this process on the year: four traces over everything, each time four
// parameters not asked before (their values decoded from the history), or the same four again.
void BM_SeriesFourTraces(benchmark::State& state) {
    const bool again = state.range(0) == 1;
    keldar::WebHistory history({Folder().toStdString()}, keldar::kDefaultPassGapSeconds);
    keldar::WebServer server(history, keldar::ParameterLimits{});
    QString error;
    server.Listen(QHostAddress::LocalHost, 0, error);
    history.Refresh();
    DevToolsBrowser::Wait([&] { return history.Snapshot() != nullptr; }, 120'000);
    const std::size_t beacons = history.Snapshot()->timeline->seconds.size();
    int first = 1;
    QByteArray answer;
    for (auto _ : state) {
        const QByteArray path = QStringLiteral("/api/series?parameters=%1,%2,%3,%4&points=2000")
                                    .arg(first)
                                    .arg(first % 27 + 1)
                                    .arg((first + 1) % 27 + 1)
                                    .arg((first + 2) % 27 + 1)
                                    .toLatin1();
        if (again) {
            state.PauseTiming();
            Fetch(server.Port(), path);
            state.ResumeTiming();
        }
        answer = Fetch(server.Port(), path);
        first = (first + 3) % 27 + 1;
    }
    state.counters["beacons"] = static_cast<double>(beacons);
    state.counters["answer_bytes"] = static_cast<double>(answer.size());
    if (!answer.startsWith("HTTP/1.1 200")) {
        state.SkipWithError("not answered");
    }
}
BENCHMARK(BM_SeriesFourTraces)
    ->ArgName("again")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6)
    ->UseRealTime();

// The resident memory of a process, from /proc.
double ResidentMegabytes(qint64 pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmRSS:")) {
            return std::stod(line.substr(6)) / 1024;
        }
    }
    return 0;
}

// keldar-receive serving the year, and a browser with the page open.
struct Station {
    keldar::testing::LocalModem modem;
    keldar::testing::ReceiverProcess receiver;
    DevToolsBrowser browser;
    QString url;

    Station() {
        QString error;
        url = receiver.Start(QStringLiteral(KELDAR_BIN "/keldar-receive"), Folder(), modem.Port(),
                             Work().filePath(QStringLiteral("config")), error);
        if (url.isEmpty() || !browser.Start(QStringLiteral("about:blank"), error)) {
            std::fprintf(stderr, "web_bench: %s\n", error.toStdString().c_str());
            std::exit(1);
        }
        // The history read once before anything is timed.
        const auto port = url.section(':', 2).section('/', 0, 0).toUShort();
        DevToolsBrowser::Wait([&] { return Fetch(port, "/api/status").contains("\"ready\":true"); },
                              120'000);
    }
};

Station& TheStation() {
    static Station station;
    return station;
}

// From the request of the page to its chart of two traces drawn, as the page measures it from
// the start of its navigation; the first load takes the traces' values decoded on the server.
void BM_PageLoadToChartDrawn(benchmark::State& state) {
    Station& station = TheStation();
    for (auto _ : state) {
        station.browser.Evaluate(QStringLiteral("location.href = 'about:blank'"));
        DevToolsBrowser::Wait([] { return false; }, 200);
        station.browser.Evaluate(QStringLiteral("location.href = '%1#trends'").arg(station.url));
        if (!station.browser.WaitFor(
                QStringLiteral("document.body && !!document.body.dataset.chartDrawn"), 60'000)) {
            state.SkipWithError("no chart drawn");
            return;
        }
        const double ms =
            station.browser.Evaluate(QStringLiteral("Number(document.body.dataset.chartDrawn)"))
                .toDouble();
        state.SetIterationTime(ms / 1000);
    }
}
BENCHMARK(BM_PageLoadToChartDrawn)
    ->Name("BM_PageLoadToChartDrawn/first")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageLoadToChartDrawn)
    ->Name("BM_PageLoadToChartDrawn/again")
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A beacon from the modem's socket to its commands count shown on the open page, in wall time
// between the modem's write and the page's own clock when it showed it.
void BM_BeaconSocketToPage(benchmark::State& state) {
    Station& station = TheStation();
    station.browser.Evaluate(QStringLiteral("location.href = '%1#now'").arg(station.url));
    station.browser.WaitFor(QStringLiteral("!!document.body.dataset.latest"), 60'000);
    station.modem.WaitForClient();
    int count = 30000;
    double worst = 0;
    for (auto _ : state) {
        ++count;
        const auto sent = std::chrono::duration<double, std::milli>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
        station.modem.Send(
            keldar::BeaconBuilder().U16(34, static_cast<std::uint16_t>(count)).Record());
        if (!station.browser.WaitFor(
                QStringLiteral(
                    "document.querySelector('#value-1 .value').textContent.endsWith('%1')")
                    .arg(count),
                30'000)) {
            state.SkipWithError("beacon not shown");
            return;
        }
        const double shown =
            station.browser.Evaluate(QStringLiteral("window.keldarShownAt")).toDouble();
        const double seconds = (shown - sent) / 1000;
        worst = std::max(worst, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["worst_ms"] = worst * 1000;
    state.counters["receiver_resident_MB"] = ResidentMegabytes(station.receiver.ProcessId());
}
BENCHMARK(BM_BeaconSocketToPage)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarksWithEventLoop(argc, argv);
}
