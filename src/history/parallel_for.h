// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

namespace keldar {

// Calls work(index, worker) for every index below `count`, on up to `workers` threads (0: one
// per processor) of which the caller's is one; worker numbers run from 0. Returns when all is
// done.
inline void ParallelFor(std::size_t count, int workers,
                        const std::function<void(std::size_t index, std::size_t worker)>& work) {
    std::size_t threads = workers > 0 ? static_cast<std::size_t>(workers)
                                      : std::max(1u, std::thread::hardware_concurrency());
    threads = std::max<std::size_t>(1, std::min(threads, count));
    std::atomic<std::size_t> next{0};
    auto run = [&](std::size_t worker) {
        for (std::size_t i; (i = next++) < count;) {
            work(i, worker);
        }
    };
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < threads; ++t) {
        helpers.emplace_back(run, t);
    }
    run(0);
    for (std::thread& helper : helpers) {
        helper.join();
    }
}

}  // namespace keldar
