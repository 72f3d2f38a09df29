// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame_log_window.h"

#include <QClipboard>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "file_dialog.h"
#include "log_history.h"
#include "message_box.h"
#include "output_file.h"

namespace keldar {

namespace {

// While shown, the logs are brought up to date at most this often.
constexpr int kRefreshIntervalMs = 500;

// Each log view is read-only, does not wrap, and uses the system's fixed-width font, so the
// columns of a log stay lined up; the object name is the control name listed in the header.
QPlainTextEdit* LogView(QWidget* parent, const char* name) {
    auto* view = new QPlainTextEdit(parent);
    view->setObjectName(QLatin1String(name));
    view->setReadOnly(true);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    return view;
}

}  // namespace

QString SaveLogText(const QString& path, const std::string& text) {
    OutputFile file;
    std::string error;
    // Opening with RegularOnly refuses a pipe or a device at the path. The open's error text, read
    // in the local 8-bit encoding, becomes the returned reason.
    if (!file.Open(QFile::encodeName(path).toStdString(), error, CaptureFileKinds::RegularOnly)) {
        return QString::fromLocal8Bit(error);
    }
    file.Write(text);  // a failed write is reported by Commit, which then removes the file
    if (!file.Commit(error)) {
        return QString::fromLocal8Bit(error);
    }
    // An empty string means the file was written; callers test isEmpty.
    return QString();
}

FrameLogWindow::FrameLogWindow(const LogHistory& history, toolkit::FileDialogAdapter& fileDialog,
                               toolkit::MessageBoxAdapter& messageBox, QWidget* parent)
    : QWidget(parent, Qt::Window),
      m_history(history),
      m_fileDialog(fileDialog),
      m_messageBox(messageBox) {
    setWindowTitle(QStringLiteral("Frame Log"));
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("logTabs"));
    m_frameLog = LogView(m_tabs, "frameLogText");
    m_beaconLog = LogView(m_tabs, "beaconLogText");
    m_tabs->addTab(m_frameLog, QStringLiteral("Frames"));
    m_tabs->addTab(m_beaconLog, QStringLiteral("Beacons"));
    auto* copy = new QPushButton(QStringLiteral("Copy"), this);
    copy->setObjectName(QStringLiteral("copyButton"));
    auto* save = new QPushButton(QStringLiteral("Save..."), this);
    save->setObjectName(QStringLiteral("saveButton"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(copy);
    buttons->addWidget(save);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(buttons);
    resize(640, 420);

    connect(copy, &QPushButton::clicked, this, &FrameLogWindow::CopyShownLog);
    connect(save, &QPushButton::clicked, this, &FrameLogWindow::SaveShownLog);
    // Only ShowLogs starts the timer, and Refresh stops it once the window is hidden, so a hidden
    // window is not refreshed until it is shown again.
    m_refreshTimer.setInterval(kRefreshIntervalMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, &FrameLogWindow::Refresh);
}

void FrameLogWindow::ShowLogs() {
    Refresh();
    show();
    raise();
    activateWindow();
    m_refreshTimer.start();
}

void FrameLogWindow::Refresh() {
    // ShowLogs calls Refresh before show(), so the window is not yet visible then. m_shownOnce
    // keeps that very first call from stopping the timer, and the update below still runs.
    if (!isVisible() && m_shownOnce) {
        m_refreshTimer.stop();
    }
    // The texts are rebuilt only when the history's version has moved, because setPlainText
    // replaces the whole document each time.
    if (m_shownOnce && m_history.Version() == m_shownVersion) {
        return;
    }
    m_shownOnce = true;
    m_shownVersion = m_history.Version();
    m_frameLog->setPlainText(QString::fromStdString(m_history.FrameLogText()));
    m_beaconLog->setPlainText(QString::fromStdString(m_history.BeaconLogText()));
    // The newest lines are the ones wanted most.
    for (QPlainTextEdit* view : {m_frameLog, m_beaconLog}) {
        view->moveCursor(QTextCursor::End);
    }
}

bool FrameLogWindow::FrameLogShown() const {
    // The current tab decides which log Copy and Save use.
    return m_tabs->currentWidget() == m_frameLog;
}

void FrameLogWindow::CopyShownLog() {
    // The view is refreshed first, so the text on screen matches the history text put on the
    // clipboard.
    Refresh();
    const std::string text = FrameLogShown() ? m_history.FrameLogText() : m_history.BeaconLogText();
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

void FrameLogWindow::SaveShownLog() {
    // The tab is read once, before the dialog opens, and that choice decides both the proposed
    // file name and the log that is written.
    const bool frames = FrameLogShown();
    toolkit::SaveDialogRequest request;
    request.filter = QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
    request.proposedPath =
        frames ? QStringLiteral("frame-log.txt") : QStringLiteral("beacon-log.txt");
    request.defaultSuffix = QStringLiteral("txt");
    const toolkit::SaveDialogResult result = m_fileDialog.ShowSave(this, request);
    // A cancelled dialog, or an empty path, writes nothing and shows no message.
    if (result.outcome != toolkit::SaveDialogResult::Outcome::Chosen || result.path.isEmpty()) {
        return;
    }
    // The text comes from the history at the moment of saving, not from the view, so it includes
    // lines added since the last refresh.
    const QString reason =
        SaveLogText(result.path, frames ? m_history.FrameLogText() : m_history.BeaconLogText());
    if (!reason.isEmpty()) {
        m_messageBox.Show(
            this,
            QStringLiteral("%1\ncould not be written in full:\n\n%2").arg(result.path, reason));
    }
}

}  // namespace keldar
