// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <benchmark/benchmark.h>

#include <QCoreApplication>

// The main of a benchmark program whose code needs Qt's event loop but no window (see
// window_benchmark_main.h for one with windows).
inline int RunBenchmarksWithEventLoop(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
