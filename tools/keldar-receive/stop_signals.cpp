// SPDX-License-Identifier: GPL-3.0-or-later
#include "stop_signals.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace keldar {

#ifdef Q_OS_UNIX

namespace {

// A signal handler may do next to nothing: it writes one byte into a pipe that the event
// loop watches.
int g_pipe[2] = {-1, -1};
// Saved by the constructor and put back by the destructor.
struct sigaction g_previousInt;
struct sigaction g_previousTerm;

// Only write and errno restoration happen here. The write end is non-blocking, so a full pipe
// drops the byte instead of blocking.
extern "C" void OnStopSignal(int) {
    int saved = errno;
    char byte = 1;
    [[maybe_unused]] auto ignored = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

StopSignals::StopSignals(QObject* parent) : QObject(parent) {
    // If the pipe fails, m_notifier stays null: no handlers are installed and the destructor does
    // nothing.
    if (::pipe(g_pipe) != 0) {
        return;
    }
    for (int fd : g_pipe) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, O_NONBLOCK);
    }
    m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        // Drains every queued byte, so several signals received together give one stopRequested.
        while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
        }
        emit stopRequested();
    });
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &g_previousInt);
    ::sigaction(SIGTERM, &action, &g_previousTerm);
}

// Handlers are restored before the pipe closes, so a late signal never writes to a closed
// descriptor.
StopSignals::~StopSignals() {
    if (!m_notifier) {
        return;
    }
    ::sigaction(SIGINT, &g_previousInt, nullptr);
    ::sigaction(SIGTERM, &g_previousTerm, nullptr);
    m_notifier.reset();
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

#else

// On other platforms stopRequested is never emitted.
StopSignals::StopSignals(QObject* parent) : QObject(parent) {}
StopSignals::~StopSignals() = default;

#endif

}  // namespace keldar
