// SPDX-License-Identifier: GPL-3.0-or-later
// One start of a window program, timed from the moment the benchmark started this process to
// the window's first paint: `startup_probe T` starts the main window as `keldar` does, and the
// same source built as `hello_window_probe` (KELDAR_HELLO_WINDOW, linked with Qt Widgets only)
// a Qt window with one widget. T is the benchmark's steady clock in nanoseconds just before it
// started the process. Prints one line and ends:
//   total_ms app_ms build_ms paint_ms peak_rss_mb
// (application object made, window built, shown until painted).
#include <sys/resource.h>

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <memory>

#ifndef KELDAR_HELLO_WINDOW
#include "main_window.h"
#endif

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point then) {
    return std::chrono::duration<double, std::milli>(Clock::now() - then).count();
}

// Ends the program once the first paint of `window` is through.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget* window) : m_window(window) {}
    bool painted = false;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (!painted && object == m_window && event->type() == QEvent::Paint) {
            painted = true;
            // The children paint in the same pass; the queued call runs after all of them.
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        }
        return false;
    }

private:
    QWidget* m_window;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s START_NS\n", argv[0]);
        return 2;
    }
    const Clock::time_point started{Clock::duration{std::strtoll(argv[1], nullptr, 10)}};
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    const double appMs = MillisecondsSince(started);

#ifdef KELDAR_HELLO_WINDOW
    auto window = std::make_unique<QLabel>(QStringLiteral("Hello"));
    window->resize(752, 530);
#else
    QApplication::setApplicationName(QStringLiteral("keldar"));
    auto window = std::make_unique<keldar::MainWindow>();
    window->adjustSize();
    if (const QScreen* screen = window->screen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
#endif
    const double buildMs = MillisecondsSince(started);
    FirstPaint firstPaint(window.get());
    window->installEventFilter(&firstPaint);
    window->show();
    QApplication::exec();
    const double totalMs = MillisecondsSince(started);

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%.3f %.3f %.3f %.3f %.1f\n", totalMs, appMs, buildMs - appMs, totalMs - buildMs,
                static_cast<double>(usage.ru_maxrss) / 1024.0);
    return firstPaint.painted ? 0 : 1;
}
