// SPDX-License-Identifier: GPL-3.0-or-later
// The memory a server's long answer takes: a SiDS server on 127.0.0.1, in a process of its
// own, refuses one frame with an answer of `range(0)` MiB, or accepts it with an answer in
// chunks that never ends, and the uploader keeps the start of it. Prints the peak resident size
// of the uploader's process before and after.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTimer>
#include <functional>
#include <string>

#include "benchmark_main.h"
#include "sids_uploader.h"

namespace {

double PeakResidentMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Answers the first request on `listener` with 400 and `bytes` bytes of body, written as they
// are made, so that the server itself stays small. Runs in the child process.
void AnswerLong(int listener, long long bytes) {
    const int connection = ::accept(listener, nullptr, nullptr);
    if (connection < 0) {
        return;
    }
    char request[65536];
    // The request is small: its head and body come within the first reads.
    ::usleep(100'000);
    [[maybe_unused]] ssize_t ignored = ::recv(connection, request, sizeof request, MSG_DONTWAIT);
    const std::string head =
        "HTTP/1.1 400 Bad Request\r\nContent-Type: text/plain\r\n"
        "Content-Length: " +
        std::to_string(bytes) + "\r\nConnection: close\r\n\r\n";
    ::send(connection, head.data(), head.size(), MSG_NOSIGNAL);
    std::string block(1 << 16, 'x');
    for (long long sent = 0; sent < bytes;) {
        const auto chunk = static_cast<std::size_t>(
            std::min<long long>(static_cast<long long>(block.size()), bytes - sent));
        const ssize_t n = ::send(connection, block.data(), chunk, MSG_NOSIGNAL);
        if (n <= 0) {
            break;
        }
        sent += n;
    }
    ::close(connection);
}

// Answers the first request on `listener` with 201 and a body in chunks that never ends. Runs
// in the child process until it is ended.
void AnswerWithoutEnd(int listener) {
    const int connection = ::accept(listener, nullptr, nullptr);
    if (connection < 0) {
        return;
    }
    ::usleep(100'000);
    char request[65536];
    [[maybe_unused]] ssize_t ignored = ::recv(connection, request, sizeof request, MSG_DONTWAIT);
    const std::string head =
        "HTTP/1.1 201 Created\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n";
    ::send(connection, head.data(), head.size(), MSG_NOSIGNAL);
    const std::string chunk = "10000\r\n" + std::string(1 << 16, 'x') + "\r\n";
    while (::send(connection, chunk.data(), chunk.size(), MSG_NOSIGNAL) > 0) {
    }
    ::close(connection);
}

// Shares one frame with a server that `serve` runs in a process of its own, and waits for the
// attempt's end.
void ShareOneFrame(benchmark::State& state, const std::function<void(int)>& serve) {
    const double before = PeakResidentMegabytes();
    for (auto _ : state) {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener, 1) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            state.SkipWithError("cannot listen on 127.0.0.1");
            return;
        }
        const pid_t server = ::fork();
        if (server == 0) {
            serve(listener);
            ::_exit(0);
        }
        ::close(listener);

        QTemporaryDir spool;
        keldar::SharingSettings settings;
        settings.serverUrl =
            QUrl(QStringLiteral("http://127.0.0.1:%1/api/telemetry/").arg(ntohs(address.sin_port)));
        settings.callsign = QStringLiteral("DL1ABC-7");
        settings.latitude = 52.5;
        settings.longitude = 13.4;
        settings.noradId = QStringLiteral("99999");
        keldar::SidsUploader uploader(settings, spool.path());
        QEventLoop loop;
        QObject::connect(&uploader, &keldar::SidsUploader::EntryFinished, &loop, &QEventLoop::quit);
        QTimer::singleShot(120'000, &loop, &QEventLoop::quit);
        QString error;
        if (!uploader.Start(&error)) {
            state.SkipWithError(error.toStdString().c_str());
        } else {
            uploader.Share(QByteArray("\x01\x02", 2),
                           QDateTime(QDate(2024, 5, 17), QTime(12, 0), QTimeZone::utc()), &error);
            loop.exec();
            state.counters["shared"] = static_cast<double>(uploader.sharedCount());
            state.counters["refused"] = static_cast<double>(uploader.refusedCount());
        }
        ::kill(server, SIGTERM);
        ::waitpid(server, nullptr, 0);
    }
    state.counters["peak_rss_mb_before"] = before;
    state.counters["peak_rss_mb"] = PeakResidentMegabytes();
}

void BM_LongRefusal(benchmark::State& state) {
    const long long bytes = state.range(0) << 20;
    ShareOneFrame(state, [bytes](int listener) { AnswerLong(listener, bytes); });
    state.counters["answer_mb"] = static_cast<double>(bytes >> 20);
}
BENCHMARK(BM_LongRefusal)->Arg(256)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_AnswerWithoutEnd(benchmark::State& state) {
    ShareOneFrame(state, AnswerWithoutEnd);
}
BENCHMARK(BM_AnswerWithoutEnd)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarksWithEventLoop(argc, argv);
}
