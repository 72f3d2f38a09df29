// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <vector>

#include "command_line.h"
#include "history_command.h"
#include "main_window.h"
#include "services.h"

namespace {

void Print(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
}

QStringList ArgumentsAfterProgram(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.append(QFile::decodeName(argv[i]));
    }
    return arguments;
}

}  // namespace

int main(int argc, char* argv[]) {
    using keldar::WindowCommandLine;
    // --help and --version answer before any window system is needed.
    const WindowCommandLine early =
        keldar::ParseWindowCommandLine(ArgumentsAfterProgram(argc, argv), QDir::currentPath());
    if (early.action == WindowCommandLine::Action::Help) {
        Print(stdout, keldar::WindowUsageText());
        return 0;
    }
    if (early.action == WindowCommandLine::Action::Version) {
        Print(stdout, keldar::WindowVersionText());
        return 0;
    }

    // Qt takes its own options (-platform, -style...) out of the arguments it is given. It is
    // given none after "--": those are captures, whatever their names.
    int separator = 1;
    while (separator < argc && std::strcmp(argv[separator], "--") != 0) {
        ++separator;
    }
    int qtArgc = separator;
    std::vector<char*> qtArgv(argv, argv + separator);
    qtArgv.push_back(nullptr);
    QApplication app(qtArgc, qtArgv.data());
    QApplication::setApplicationName(QStringLiteral("keldar"));
    // Lets the desktop match the window with its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(KELDAR_APP_ID));
    QStringList arguments = ArgumentsAfterProgram(qtArgc, qtArgv.data());
    for (int i = separator; i < argc; ++i) {
        arguments.append(QFile::decodeName(argv[i]));
    }
    const WindowCommandLine line = keldar::ParseWindowCommandLine(arguments, QDir::currentPath());
    if (line.action == WindowCommandLine::Action::UsageError) {
        Print(stderr, line.error);
        return 2;
    }
    keldar::toolkit::EndWhenLastWindowCloses();

    keldar::MainWindow window;
    // Centred on the screen, as the start-up window is centred on its owner.
    if (const QScreen* screen = window.screen()) {
        QRect frame = window.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
    window.show();
    if (line.history) {
        keldar::OpenHistoryWindow(line.captures, keldar::toolkit::ProgramDirectory());
    } else if (!line.captures.isEmpty()) {
        // Once the window is up: the decode pass shows its progress in it.
        QTimer::singleShot(0, &window, [&window, &line] { window.OpenCaptures(line.captures); });
    }
    return QApplication::exec();
}
