// SPDX-License-Identifier: GPL-3.0-or-later
// How long a received beacon takes from the modem to the window's grid: File > Receive from
// Modem... against a local KISS TCP modem on 127.0.0.1 that sends beacons one at a time.
// Each of the last 50 beacons before the window's table is full (32767 beacons) is timed from
// the moment its last byte was at the socket to the moment the grid shows it, repainted.
// Between beacons the window idles for a varying while, as between the beacons of a pass, so
// the beacons meet the chart's throttled replots in every phase. Runs offscreen unless a
// display is set.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <optional>

#include "local_modem.h"
#include "main_view.h"
#include "main_window.h"
#include "message_box.h"
#include "receive_settings.h"
#include "window_benchmark_main.h"

namespace {

using keldar::bench::Clock;
using keldar::bench::LocalModem;

constexpr int kFull = 32767;
constexpr int kTimed = 50;

class SilentMessages : public keldar::toolkit::MessageBoxAdapter {
public:
    void Show(QWidget*, const QString&) override {}
};

void BM_ReceivedBeaconToGrid(benchmark::State& state) {
    QTemporaryDir directory;
    // The remembered receive settings go to the benchmark's own folder.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, directory.path());
    LocalModem modem;
    SilentMessages messages;
    keldar::WindowServices services{nullptr, &messages, directory.path(), {}, {}};
    const keldar::ReceiveSettings settings{"127.0.0.1", modem.Port(),
                                           directory.filePath("captures")};
    services.receiveDialog = [&](QWidget*, const keldar::ReceiveSettings&) {
        return std::optional<keldar::ReceiveSettings>(settings);
    };
    keldar::MainWindow window(services);
    window.show();
    QCoreApplication::processEvents();
    auto* valueBox = window.findChild<QLineEdit*>(keldar::MainView::GridControlName("valueBox", 1));
    auto* receive = window.findChild<QAction*>("receiveAction");
    if (valueBox == nullptr || receive == nullptr) {
        state.SkipWithError("the window has no value box 1 or no Receive from Modem command");
        return;
    }
    receive->trigger();
    if (!window.Receiving() || !modem.WaitForClient(5000)) {
        state.SkipWithError("the window did not start receiving from the local modem");
        return;
    }
    // Parameter 1 is the command count, which each generated beacon sets to its number.
    auto shows = [&](int n) { return valueBox->text() == QString::number(n); };
    auto stored = [&] { return static_cast<int>(window.State().BeaconCount); };

    const Clock::time_point fillStart = Clock::now();
    if (!keldar::bench::SendBeacons(modem, 1, kFull - kTimed, stored, 600000)) {
        state.SkipWithError("the beacons before the timed ones did not all arrive");
        return;
    }
    const double fillSeconds = std::chrono::duration<double>(Clock::now() - fillStart).count();

    keldar::bench::TimeBeacons(
        state, modem, kFull - kTimed + 1, shows, "a beacon did not reach the grid within 10 s",
        // The repaint the new texts asked for.
        [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest); });
    if (state.error_occurred()) {
        return;
    }
    state.counters["beacons_stored"] = stored();
    state.counters["fill_beacons_per_s"] = (kFull - kTimed) / fillSeconds;
}
BENCHMARK(BM_ReceivedBeaconToGrid)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kTimed);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarksWithWindows(argc, argv);
}
