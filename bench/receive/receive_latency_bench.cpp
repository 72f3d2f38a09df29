// SPDX-License-Identifier: GPL-3.0-or-later
// How long a received beacon takes from the modem to the program: a local KISS TCP modem on
// 127.0.0.1 sends beacons one at a time, and each is timed from the moment its last byte was
// at the socket to the moment it is in the beacon table, with the table one short of full
// (32767 beacons). Between beacons the program idles for a varying while, as between the
// beacons of a pass.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>

#include "benchmark_main.h"
#include "collecting_sink.h"
#include "decode_capture_file.h"
#include "live_receiver.h"
#include "local_modem.h"
#include "received_frame_decoder.h"

namespace {

using keldar::bench::LocalModem;

constexpr int kFull = 32767;
constexpr int kTimed = 50;  // the last beacons before the table is full are timed

// Times the last `kTimed` beacons; `count()` is the number of beacons stored so far.
void TimeLastBeacons(benchmark::State& state, LocalModem& modem,
                     const std::function<int()>& count) {
    if (!keldar::bench::SendBeacons(modem, 1, kFull - kTimed, count, 60000)) {
        state.SkipWithError("the beacons before the timed ones did not all arrive");
        return;
    }
    keldar::bench::TimeBeacons(
        state, modem, kFull - kTimed + 1, [&](int n) { return count() >= n; },
        "a beacon did not arrive within 10 s");
    state.counters["beacons_stored"] = count();
}

// The receiving library and the decode steps alone, without a window: the floor under the
// window's figure.
void BM_SocketToBeaconTable(benchmark::State& state) {
    QTemporaryDir folder;
    LocalModem modem;
    auto decoding = std::make_unique<keldar::DecodingState>();
    keldar::StartOpenCommand(*decoding);
    keldar::CollectingSink nothingKept({});
    keldar::ReceivedFrameDecoder decoder(*decoding, nothingKept);
    keldar::LiveReceiver receiver;
    QObject::connect(&receiver, &keldar::LiveReceiver::frameReceived,
                     [&](const keldar::ReceivedFrame& frame) { decoder.Take(frame); });
    QString error;
    if (!receiver.Start("127.0.0.1", modem.Port(), folder.path(), error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    if (!modem.WaitForClient(5000)) {
        state.SkipWithError("the receiver did not connect");
        return;
    }
    TimeLastBeacons(state, modem, [&] { return static_cast<int>(decoding->BeaconCount); });
    receiver.Stop();
}
BENCHMARK(BM_SocketToBeaconTable)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kTimed);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarksWithEventLoop(argc, argv);
}
