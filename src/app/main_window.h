// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "beacon_browser.h"
#include "decoding_state.h"
#include "live_session.h"
#include "log_history.h"
#include "screenshot_path.h"

namespace keldar {

namespace toolkit {
class FileDialogAdapter;
class MessageBoxAdapter;
}  // namespace toolkit

class FrameLogWindow;
class LiveReceiver;
class LiveSharing;
class MainView;
class OpenCommand;
enum class BeaconFileFormat;

// What the main window takes from outside. Tests answer the dialogs in place of the user and
// point the window at a directory of their own.
struct WindowServices {
    toolkit::FileDialogAdapter* fileDialog = nullptr;  // nullptr: Qt's file dialog
    toolkit::MessageBoxAdapter* messageBox = nullptr;  // nullptr: Qt's message box
    QString programDirectory;                          // empty: the program's own directory
    // Asks where to receive from, starting from the remembered settings; nothing when the
    // user cancels. Empty: the Receive from Modem dialog.
    ReceiveDialogFunction receiveDialog;
    // Asks which folders or files File > History... shows, proposing the last choice; nothing
    // when the user cancels. Empty: a folder dialog.
    std::function<QStringList(QWidget*, const QStringList&)> historySources;
};

// The program's working window: wires its view (the controls, see MainView for their names),
// the browser, the Open command, the live session and the commands of the menus together.
// Constructing it runs its start-up (Load). It opens at the size it had when the user last
// resized it, at least the design size.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(const WindowServices& services = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Program state.
    const DecodingState& State() const { return m_state; }
    std::int16_t SelectedParameter() const { return m_browser.SelectedParameter(); }
    const QString& CurrentFile() const;
    const QString& ImagePath() const { return m_imagePath; }
    // The files of the last Open command (or of the reception), in order.
    const QStringList& FileQueue() const;
    // True while the Open command is decoding its queue: from the command until its worker's
    // last message was applied.
    bool Decoding() const;
    // True from File > Receive from Modem... until File > Stop Receiving.
    bool Receiving() const { return m_live->Receiving(); }
    // The frame log and beacon log of everything opened or received since the start.
    const LogHistory& Logs() const { return m_logs; }
    // The live receiver (its timing and frames are for tests and benchmarks).
    LiveReceiver& Receiver() { return m_live->Receiver(); }
    // Sharing the frames received with SatNOGS while receiving, if the user turned it on.
    LiveSharing* Sharing() { return m_live->Sharing(); }

signals:
    // Beacons or log lines of the running decode pass were applied to the state.
    void decodeProgressed();

public slots:
    // File > Open: the file dialog, then the decode of the chosen captures.
    void OnOpen();
    // The Open command for these paths without the dialog (command line, drops).
    void OpenCaptures(const QStringList& paths);
    // File > History...: asks for the sources, then shows their history in a window of its own.
    void OnHistory();
    // File > Receive from Modem... and File > Stop Receiving.
    void OnReceive();
    void OnStopReceiving();
    // TLM File > Write CSV File / Write TLM File: the save dialog, then the beacon table of
    // the last Open command's files as keldar-decode --csv / --json writes it.
    void OnWriteCsvFile();
    void OnWriteTlmFile();
    // File > Exit: ends the program at once, a decode pass included; while receiving it asks
    // first (ConfirmEndWhileReceiving).
    void OnExit();
    // Asks before ending the program while receiving, and stops the reception on Yes; true
    // when the program may end.
    bool ConfirmEndWhileReceiving();
    // File > Frame Log...: opens the Frame Log window, or brings the open one to the front.
    void OnFrameLog();
    // Opens the Info window, or brings the open one to the front.
    void OnInfo();
    // The screenshot of the inner area into ImagePath, then its PNG copy.
    void OnScreenshot();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void ConnectControls();
    void Load();
    void LoadLimits();
    // The "TLM File" menu: enabled whenever beacons are stored and no pass runs.
    void UpdateTlmFileMenu();
    void WriteBeaconFileCommand(BeaconFileFormat format);
    // Remembers the window's size once the user has changed it.
    void SaveSizeIfChanged();

    DecodingState m_state;
    std::unique_ptr<MainView> m_view;
    BeaconBrowser m_browser;
    std::unique_ptr<toolkit::FileDialogAdapter> m_ownFileDialog;
    std::unique_ptr<toolkit::MessageBoxAdapter> m_ownMessageBox;
    toolkit::FileDialogAdapter* m_fileDialog = nullptr;
    toolkit::MessageBoxAdapter* m_messageBox = nullptr;
    QString m_programDirectory;
    QString m_imagePath;  // prefix of screenshot file names
    ImagePathOrigin m_imagePathOrigin = ImagePathOrigin::Default;
    QSize m_openedSize;  // the size the window opened at
    LogHistory m_logs;
    // Destroyed before the controls and the logs they write to.
    std::unique_ptr<FrameLogWindow> m_frameLogWindow;
    std::unique_ptr<OpenCommand> m_open;
    std::unique_ptr<LiveSession> m_live;
    std::function<QStringList(QWidget*, const QStringList&)> m_historySources;
};

}  // namespace keldar
