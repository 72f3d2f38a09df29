// SPDX-License-Identifier: GPL-3.0-or-later
#include "history_command.h"

#include <QFileDialog>

#include "history_window.h"
#include "program_paths.h"
#include "receive_settings.h"
#include "user_settings.h"

namespace keldar {

namespace {

// The QSettings key under which the History window's source list is kept.
const QString kSourcesKey = QStringLiteral("history/sources");

}  // namespace

QStringList RememberedHistorySources() {
    // A missing key and a stored empty list both give an empty list. In either case the capture
    // folder from the saved receive settings is used, so the result always has one entry or more.
    QStringList sources = UserSettings().value(kSourcesKey).toStringList();
    if (sources.isEmpty()) {
        sources.append(ReceiveSettings::Load().captureFolder);
    }
    return sources;
}

void RememberHistorySources(const QStringList& sources) {
    QSettings settings = UserSettings();
    settings.setValue(kSourcesKey, sources);
}

QStringList AskHistorySources(QWidget* parent, const QStringList& proposed) {
    const QString folder = QFileDialog::getExistingDirectory(
        parent, QStringLiteral("History: the folder of the captures"),
        proposed.isEmpty() ? QString() : proposed.first());
    // A cancelled dialog returns an empty folder name, which becomes an empty list.
    return folder.isEmpty() ? QStringList() : QStringList{folder};
}

HistoryWindow* OpenHistoryWindow(QStringList sources, const QString& programDirectory) {
    if (sources.isEmpty()) {
        sources = RememberedHistorySources();
    }
    auto* window = new HistoryWindow(sources, LimitsFilePath(programDirectory));
    // The window deletes itself when closed, so the returned pointer is valid only while the
    // window is open.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}

}  // namespace keldar
