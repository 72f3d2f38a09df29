// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <functional>

#include "capture_builder.h"

namespace keldar::bench {

using Clock = std::chrono::steady_clock;

// A KISS TCP modem on 127.0.0.1 that sends what it is given to its one client.
class LocalModem {
public:
    LocalModem() { m_server.listen(QHostAddress::LocalHost, 0); }

    quint16 Port() const { return m_server.serverPort(); }

    // Runs events until the client has connected; false after `timeoutMs`.
    bool WaitForClient(int timeoutMs) {
        return RunUntil([this] { return Client() != nullptr; }, timeoutMs);
    }

    // Writes the bytes and hands what the system takes at once to it; returns the moment the
    // last byte was at the socket when all of it was taken (small writes always are).
    Clock::time_point Send(const Bytes& bytes) {
        QTcpSocket* client = Client();
        client->write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qint64>(bytes.size()));
        client->flush();
        return Clock::now();
    }
    bool AllSent() { return Client() != nullptr && Client()->bytesToWrite() == 0; }

    // Runs events as the window's event loop would, waiting for them, until `done` holds;
    // false after `timeoutMs`.
    static bool RunUntil(const std::function<bool()>& done, int timeoutMs) {
        QElapsedTimer timer;
        timer.start();
        QTimer tick;  // wakes the wait now and then to look at the time
        tick.start(20);
        while (!done()) {
            if (timer.elapsed() > timeoutMs) {
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        return true;
    }

private:
    QTcpSocket* Client() {
        if (m_client == nullptr && m_server.hasPendingConnections()) {
            m_client = m_server.nextPendingConnection();
        }
        return m_client;
    }

    QTcpServer m_server;
    QTcpSocket* m_client = nullptr;
};

// The KISS record of beacon `n` of a stream, told apart by its command count.
inline Bytes NumberedBeacon(int n) {
    return BeaconBuilder().U16(34, static_cast<std::uint16_t>(n)).Record();
}

// Sends beacons `first` to `last` in blocks of 1000 and, after each block, runs events until
// `count()` (the beacons the program has so far) reaches its end; false when a block is not all
// there within `blockTimeoutMs`.
inline bool SendBeacons(LocalModem& modem, int first, int last, const std::function<int()>& count,
                        int blockTimeoutMs) {
    for (int n = first; n <= last;) {
        Bytes block;
        const int end = std::min(last, n + 999);
        for (; n <= end; ++n) {
            Append(block, NumberedBeacon(n));
        }
        modem.Send(block);
        if (!LocalModem::RunUntil([&] { return count() >= end; }, blockTimeoutMs)) {
            return false;
        }
    }
    return true;
}

// Times one beacon an iteration, numbered on from `first`: idles between 0 and 190 ms, so the
// beacon meets the program in every phase of its throttled work, sends it, and runs events
// until `arrived(n)`, then `settle()`; the iteration's time is from its last byte at the
// socket to then. Sets the worst_ms counter; a beacon not there within 10 s ends the benchmark
// with `lost`.
inline void TimeBeacons(
    benchmark::State& state, LocalModem& modem, int first, const std::function<bool(int)>& arrived,
    const char* lost, const std::function<void()>& settle = [] {}) {
    int n = first - 1;
    double worst = 0;
    for (auto _ : state) {
        ++n;
        LocalModem::RunUntil([] { return false; }, (n * 37) % 200);
        const Clock::time_point sent = modem.Send(NumberedBeacon(n));
        if (!LocalModem::RunUntil([&] { return arrived(n); }, 10000)) {
            state.SkipWithError(lost);
            return;
        }
        settle();
        const double seconds = std::chrono::duration<double>(Clock::now() - sent).count();
        worst = std::max(worst, seconds * 1000);
        state.SetIterationTime(seconds);
    }
    state.counters["worst_ms"] = worst;
}

}  // namespace keldar::bench
