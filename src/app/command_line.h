// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace keldar {

// What `keldar [OPTION] [CAPTURE...]` asks for.
struct WindowCommandLine {
    enum class Action {
        Run,         // show the window, then open `captures` (when there are any)
        Help,        // print WindowUsageText() and end
        Version,     // print the version line and end
        UsageError,  // print `error` and end with status 2
    };
    Action action = Action::Run;
    // Absolute paths with native separators, in the order given.
    QStringList captures;
    // --history: the paths are the History window's sources (none: the remembered ones),
    // shown beside the main window, instead of captures to open.
    bool history = false;
    QString error;
};

// Reads the arguments after the program name. "--help" (or "-h") and "--version" win over
// everything else on the line; "--" ends the options, so that a capture's name may start with
// "-". Relative capture paths are taken from `workingDirectory`.
WindowCommandLine ParseWindowCommandLine(const QStringList& arguments,
                                         const QString& workingDirectory);

QString WindowUsageText();
// "keldar <version>".
QString WindowVersionText();

}  // namespace keldar
