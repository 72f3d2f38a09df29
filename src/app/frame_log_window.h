// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <string>

class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace keldar {

namespace toolkit {
class FileDialogAdapter;
class MessageBoxAdapter;
}  // namespace toolkit

class LogHistory;

// Writes `text` to `path` through a temporary file that takes the path's place only once it is
// complete; a pipe or a device there is refused. Returns the reason of a failure, or an empty
// text.
QString SaveLogText(const QString& path, const std::string& text);

// File > Frame Log...: the frame log and the beacon log the window keeps, one tab each, kept
// up to date while it is shown, to be copied or saved. Its controls: logTabs, frameLogText,
// beaconLogText, copyButton, saveButton.
class FrameLogWindow : public QWidget {
    Q_OBJECT
public:
    FrameLogWindow(const LogHistory& history, toolkit::FileDialogAdapter& fileDialog,
                   toolkit::MessageBoxAdapter& messageBox, QWidget* parent);

    // Shows the window with the logs as they stand, or brings it to the front.
    void ShowLogs();

    // The tab shown: copies its log to the clipboard / saves it in a file the user chooses.
    void CopyShownLog();
    void SaveShownLog();

private:
    // Shows the logs again when lines were added since they were last shown.
    void Refresh();
    bool FrameLogShown() const;

    const LogHistory& m_history;
    toolkit::FileDialogAdapter& m_fileDialog;
    toolkit::MessageBoxAdapter& m_messageBox;
    QTabWidget* m_tabs = nullptr;
    QPlainTextEdit* m_frameLog = nullptr;
    QPlainTextEdit* m_beaconLog = nullptr;
    QTimer m_refreshTimer;
    std::uint64_t m_shownVersion = 0;
    bool m_shownOnce = false;
};

}  // namespace keldar
