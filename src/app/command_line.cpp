// SPDX-License-Identifier: GPL-3.0-or-later
#include "command_line.h"

#include <QDir>

#include "keldar_version.h"

namespace keldar {

WindowCommandLine ParseWindowCommandLine(const QStringList& arguments,
                                         const QString& workingDirectory) {
    WindowCommandLine line;
    bool help = false;
    bool version = false;
    bool optionsEnded = false;
    const QDir base(workingDirectory);
    for (const QString& argument : arguments) {
        // A lone "-" has size 1, so it counts as a capture name, not an option. After "--", every
        // argument is a capture, even one that starts with '-'.
        if (!optionsEnded && argument.startsWith(u'-') && argument.size() > 1) {
            if (argument == QLatin1String("--")) {
                optionsEnded = true;
            } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
                help = true;
            } else if (argument == QLatin1String("--version")) {
                version = true;
            } else if (argument == QLatin1String("--history")) {
                line.history = true;
            } else if (line.error.isEmpty()) {
                line.error = QStringLiteral(
                                 "keldar: unknown option %1\n"
                                 "Try 'keldar --help' for more information.\n")
                                 .arg(argument);
            }
            // Skipping here keeps every option, known or not, out of the capture list.
            continue;
        }
        if (argument.isEmpty()) {
            continue;  // names no file
        }
        // A relative argument is resolved against the working directory given, not the process's
        // own. It is then cleaned and given native separators: "logs/../pass1.kss" under "/home"
        // becomes "/home/pass1.kss".
        line.captures.append(
            QDir::toNativeSeparators(QDir::cleanPath(base.absoluteFilePath(argument))));
    }
    // Help or version wins over an unknown option, and its error is dropped, so "keldar --bogus
    // --help" still shows help. When both are given, help is chosen.
    if (help || version) {
        line.action = help ? WindowCommandLine::Action::Help : WindowCommandLine::Action::Version;
        line.error.clear();
    } else if (!line.error.isEmpty()) {
        line.action = WindowCommandLine::Action::UsageError;
    }
    return line;
}

QString WindowUsageText() {
    return QStringLiteral(
        "Usage: keldar [OPTION] [CAPTURE...]\n"
        "       keldar --history [PATH...]\n"
        "Shows the Keldar Telemetry Decoder's window. Captures given on the command line are\n"
        "opened once the window is shown, as one File > Open command of them would: beacons\n"
        "of all files are numbered on from each other.\n"
        "\n"
        "      --history  also show the History window of the PATHs (folders: every .kss\n"
        "                 below them; files), or of the last ones it showed\n"
        "  -h, --help     show this help and exit\n"
        "      --version  show the version and exit\n"
        "      --         the arguments that follow are captures, even when they start with -\n");
}

QString WindowVersionText() {
    // The version line is built from the shared VersionText under the program name "keldar".
    return QString::fromStdString(VersionText("keldar"));
}

}  // namespace keldar
