// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStringList>

#include "beacon_file_export.h"
#include "chart.h"
#include "config_file.h"
#include "file_dialog.h"
#include "frame_log_window.h"
#include "history_command.h"
#include "info_window.h"
#include "live_receiver.h"
#include "main_view.h"
#include "message_box.h"
#include "open_command.h"
#include "option_group.h"
#include "program_paths.h"
#include "screenshot_command.h"
#include "scroll_bar.h"
#include "services.h"
#include "status_line.h"
#include "user_settings.h"

namespace keldar {

// Members are built in declaration order, so m_view exists before m_browser takes a reference to
// it. m_open and m_live are built in the body, after the dialog and message-box adapters are
// settled.
MainWindow::MainWindow(const WindowServices& services, QWidget* parent)
    : QMainWindow(parent),
      m_view(std::make_unique<MainView>(*this)),
      m_browser(m_state, *m_view, toolkit::DecimalSeparator()),
      m_fileDialog(services.fileDialog),
      m_messageBox(services.messageBox),
      m_programDirectory(services.programDirectory.isEmpty() ? toolkit::ProgramDirectory()
                                                             : services.programDirectory),
      m_historySources(services.historySources) {
    // With no file dialog given, the window makes its own and keeps it in m_ownFileDialog. The
    // pointer then stays valid for the window's whole life; the message box below is handled the
    // same way.
    if (m_fileDialog == nullptr) {
        m_ownFileDialog = std::make_unique<toolkit::QtFileDialogAdapter>();
        m_fileDialog = m_ownFileDialog.get();
    }
    if (m_messageBox == nullptr) {
        m_ownMessageBox = std::make_unique<toolkit::QtMessageBoxAdapter>();
        m_messageBox = m_ownMessageBox.get();
    }
    // OpenCommand comes before LiveSession because LiveSession takes *m_open. The refuse-open
    // lambda reads m_live only when called, so m_live still being null at this point does no harm.
    m_open = std::make_unique<OpenCommand>(
        OpenCommandParts{m_state, m_browser, *m_view, m_logs, *m_fileDialog, *m_messageBox,
                         [this] { return m_live->RefuseOpen(); }});
    m_live = std::make_unique<LiveSession>(LiveSessionParts{
        m_state, m_browser, *m_view, m_logs, *m_open, *m_messageBox, services.receiveDialog});
    // ConnectControls connects signals of m_open and m_live, so it must run after both exist.
    ConnectControls();
    // Load fills the selector captions and reads the settings and limits before the first
    // UpdateTlmFileMenu and the first resize.
    Load();
    UpdateTlmFileMenu();
    setAcceptDrops(true);
    // An invalid QSize means no size was saved, and sizeHint is used instead. A saved size is
    // grown to at least minimumSizeHint: with a saved 800×500 and a minimum of 940×640, the window
    // opens at 940×640.
    const QSize saved = SavedWindowSize();
    resize(saved.isValid() ? saved.expandedTo(minimumSizeHint()) : sizeHint());
    // SaveSizeIfChanged compares against this size, so a window the user never resized writes
    // nothing.
    m_openedSize = size();
}

MainWindow::~MainWindow() {
    SaveSizeIfChanged();
}

// A maximized or full-screen size is never stored. Updating m_openedSize after writing keeps the
// destructor from writing the same size again after closeEvent already did.
void MainWindow::SaveSizeIfChanged() {
    if (!isMaximized() && !isFullScreen() && size() != m_openedSize) {
        SaveWindowSize(size());
        m_openedSize = size();
    }
}

// When toolkit::Ending() is true the question is skipped. Otherwise, a No from
// ConfirmEndWhileReceiving ignores the event and the window stays open.
void MainWindow::closeEvent(QCloseEvent* event) {
    if (!toolkit::Ending() && !ConfirmEndWhileReceiving()) {
        event->ignore();
        return;
    }
    SaveSizeIfChanged();
    QMainWindow::closeEvent(event);
}

void MainWindow::ConnectControls() {
    MainView& view = *m_view;
    // During a pass the table is refilled under a chart that still shows the beacons before.
    view.chart->SetRowDescriber([this](int row) {
        return m_open->Decoding() ? QString() : Latin1(m_browser.ChartRowDescription(row));
    });
    view.chart->SetRowLabelDetails([this](int row) {
        if (m_open->Decoding()) {
            return toolkit::RowLabelDetails{};
        }
        const ChartRowTime time = m_browser.ChartRowTimeDetails(row);
        return toolkit::RowLabelDetails{Latin1(time.withSeconds), Latin1(time.day)};
    });
    connect(view.parameterSelectors, &toolkit::OptionButtonGroup::Click, this,
            [this](int k) { m_browser.OnParameterSelected(k); });
    // The new position is read back from the scroll bar itself rather than taken from the signal.
    connect(view.beaconScrollBar, &toolkit::ScrollBar::Change, this,
            [this] { m_browser.OnScrollPositionChanged(m_view->beaconScrollBar->Value()); });
    connect(view.barsCheckBox, &QCheckBox::clicked, this, [this] { m_browser.OnBarsToggled(); });
    connect(view.screenshotButton, &QPushButton::clicked, this, &MainWindow::OnScreenshot);

    connect(view.openAction, &QAction::triggered, this, &MainWindow::OnOpen);
    connect(view.historyAction, &QAction::triggered, this, &MainWindow::OnHistory);
    connect(view.receiveAction, &QAction::triggered, this, &MainWindow::OnReceive);
    connect(view.stopReceivingAction, &QAction::triggered, this, &MainWindow::OnStopReceiving);
    connect(view.frameLogAction, &QAction::triggered, this, &MainWindow::OnFrameLog);
    connect(view.exitAction, &QAction::triggered, this, &MainWindow::OnExit);
    connect(view.writeCsvAction, &QAction::triggered, this, &MainWindow::OnWriteCsvFile);
    connect(view.writeTlmAction, &QAction::triggered, this, &MainWindow::OnWriteTlmFile);
    connect(view.infoAction, &QAction::triggered, this, &MainWindow::OnInfo);

    // While a pass runs, File > Open is disabled. The TLM File menu is re-evaluated because its
    // state depends on Decoding().
    connect(m_open.get(), &OpenCommand::decodingChanged, this, [this] {
        m_view->openAction->setEnabled(!m_open->Decoding());
        UpdateTlmFileMenu();
    });
    connect(m_open.get(), &OpenCommand::progressed, this, &MainWindow::decodeProgressed);
    connect(m_live.get(), &LiveSession::tableChanged, this, &MainWindow::UpdateTlmFileMenu);
}

void MainWindow::Load() {
    InitParameterLabels(*m_view);
    m_view->FitSelectorCaptions();
    m_imagePath = DefaultImagePath(m_programDirectory);

    // The defaults set here are passed into ReadConfigFile, and its result replaces them.
    ConfigSettings settings;
    // Paths cross into std::string via QFile::encodeName, and come back through decodeName.
    settings.imagePath = QFile::encodeName(m_imagePath).toStdString();
    settings.showScreenshotButton = true;
    settings = ReadConfigFile(QFile::encodeName(ConfigFilePath(m_programDirectory)).toStdString(),
                              settings, kPlatformPathLetters);
    m_imagePath = QFile::decodeName(QByteArray::fromStdString(settings.imagePath));
    m_imagePathOrigin = settings.imagePathOrigin;
    m_view->screenshotButton->setVisible(settings.showScreenshotButton);
    LoadLimits();
}

// Limits are handed to the browser even when problems were reported.
void MainWindow::LoadLimits() {
    // Read once: a malformed line is reported here, at start-up, and ignored.
    const QString file = LimitsFilePath(m_programDirectory);
    const std::string path = QFile::encodeName(file).toStdString();
    std::vector<std::string> problems;
    m_browser.SetLimits(ReadParameterLimits(path, problems));
    // "PATH: line 3: reason; line 5: reason": each problem after the path it starts with.
    QStringList reasons;
    for (const std::string& problem : problems) {
        const bool named = problem.size() > path.size() + 2 && problem.starts_with(path);
        reasons.append(QFile::decodeName(
            QByteArray::fromStdString(named ? problem.substr(path.size() + 2) : problem)));
    }
    // Nothing is shown when the limits file gave no problems.
    if (!reasons.isEmpty()) {
        m_view->statusLine->SetPathStatus(
            file, QStringLiteral(": ") + reasons.join(QStringLiteral("; ")));
    }
}

const QString& MainWindow::CurrentFile() const {
    return m_open->CurrentFile();
}

const QStringList& MainWindow::FileQueue() const {
    return m_open->Queue();
}

bool MainWindow::Decoding() const {
    return m_open->Decoding();
}

// The controls are re-placed after a resize, a show and a window-state change, the three events
// handled here that can change the inner area.
void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    m_view->Arrange();
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    m_view->Arrange();
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        m_view->Arrange();
    }
}

void MainWindow::OnOpen() {
    m_open->Open();
}

void MainWindow::OpenCaptures(const QStringList& paths) {
    m_open->OpenCaptures(paths);
}

void MainWindow::OnHistory() {
    // The injected historySources function, when set, takes the dialog's place. An empty answer
    // leaves the remembered sources and the windows unchanged.
    const QStringList proposed = RememberedHistorySources();
    const QStringList sources =
        m_historySources ? m_historySources(this, proposed) : AskHistorySources(this, proposed);
    if (!sources.isEmpty()) {
        RememberHistorySources(sources);
        OpenHistoryWindow(sources, m_programDirectory);
    }
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    dragMoveEvent(event);  // entering is the first move, with the same answer
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
    if (m_open->AcceptsDrop(event->mimeData())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void MainWindow::dropEvent(QDropEvent* event) {
    // Drops are checked again here, so data the Open command refuses is ignored and not acted on.
    if (!m_open->AcceptsDrop(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    m_open->Drop(event->mimeData());
}

void MainWindow::OnReceive() {
    m_live->Start();
}

void MainWindow::OnStopReceiving() {
    m_live->Stop();
}

void MainWindow::UpdateTlmFileMenu() {
    // Something to write, and no pass changing it meanwhile.
    const bool enabled = !m_open->Decoding() && m_state.BeaconCount >= 1;
    m_view->tlmFileMenu->menuAction()->setEnabled(enabled);
    m_view->writeCsvAction->setEnabled(enabled);
    m_view->writeTlmAction->setEnabled(enabled);
}

// The "TLM File" menu.

void MainWindow::OnWriteCsvFile() {
    WriteBeaconFileCommand(BeaconFileFormat::Csv);
}

void MainWindow::OnWriteTlmFile() {
    WriteBeaconFileCommand(BeaconFileFormat::JsonLines);
}

void MainWindow::WriteBeaconFileCommand(BeaconFileFormat format) {
    // This check repeats the menu's enabled rule, so calling the public slots directly during a
    // pass or with no beacons does nothing.
    if (m_open->Decoding() || m_state.BeaconCount < 1) {
        return;
    }
    // The files of the last Open command: the queue, without the entries it skipped.
    QStringList captures;
    // Entries the queue skipped are empty strings and are left out. If none remain, no dialog is
    // shown.
    for (const QString& entry : m_open->Queue()) {
        if (!entry.isEmpty()) {
            captures.append(entry);
        }
    }
    if (captures.isEmpty()) {
        return;
    }
    toolkit::SaveDialogRequest request;
    request.filter = BeaconFileFilter(format);
    // The proposed file name comes from the last capture in the queue.
    request.proposedPath = ProposedBeaconFilePath(captures.last(), format);
    request.defaultSuffix = BeaconFileSuffix(format);
    const toolkit::SaveDialogResult result = m_fileDialog->ShowSave(this, request);
    // A cancelled dialog, or one that returns an empty path, writes nothing.
    if (result.outcome != toolkit::SaveDialogResult::Outcome::Chosen || result.path.isEmpty()) {
        return;
    }
    // The busy pointer covers only the write itself, not the dialog.
    toolkit::SetBusyPointer(this, true);
    const QString reason = WriteBeaconFile(format, result.path, captures);
    toolkit::SetBusyPointer(this, false);
    // An empty reason means the file was written in full. Any other reason is shown with the path,
    // and the status line is left unchanged.
    if (!reason.isEmpty()) {
        m_messageBox->Show(
            this,
            QStringLiteral("%1\ncould not be written in full:\n\n%2").arg(result.path, reason));
        return;
    }
    m_view->statusLine->SetPathStatus(result.path, QStringLiteral(" saved"));
}

void MainWindow::OnExit() {
    // toolkit::End runs only when no reception is running or the user agreed to stop it.
    if (ConfirmEndWhileReceiving()) {
        toolkit::End();
    }
}

bool MainWindow::ConfirmEndWhileReceiving() {
    // Without a reception there is nothing to ask, and ending is allowed at once.
    if (!m_live->Receiving()) {
        return true;
    }
    const QString question = QStringLiteral("Receiving from %1. Stop and exit?")
                                 .arg(m_live->Receiver().Status().Address());
    if (!m_messageBox->Ask(this, question)) {
        return false;
    }
    // The capture is complete either way: each frame is on the disk once received.
    m_live->Stop();
    return true;
}

void MainWindow::OnFrameLog() {
    // The Frame Log window is created on first use and then kept. Later calls reuse it, and it
    // shares m_logs with the Open command and the live session.
    if (!m_frameLogWindow) {
        m_frameLogWindow =
            std::make_unique<FrameLogWindow>(m_logs, *m_fileDialog, *m_messageBox, this);
    }
    m_frameLogWindow->ShowLogs();
}

void MainWindow::OnInfo() {
    Info::Show();
}

void MainWindow::OnScreenshot() {
    // The screenshot uses the inner area, its hidden canvas and the status line, and names the
    // image after the current file and the configured image path.
    TakeScreenshot({m_view->inner, m_view->screenshotCanvas, m_view->statusLine, m_messageBox},
                   m_open->CurrentFile(), m_imagePath, m_programDirectory, m_imagePathOrigin);
}

}  // namespace keldar
