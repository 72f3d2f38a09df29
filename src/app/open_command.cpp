// SPDX-License-Identifier: GPL-3.0-or-later
#include "open_command.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMimeData>
#include <QUrl>

#include "beacon_browser.h"
#include "decode_capture_file.h"
#include "file_dialog.h"
#include "file_queue.h"
#include "main_view.h"
#include "message_box.h"
#include "services.h"

namespace keldar {

namespace {

const char kOpenFilter[] = "Log Files (*.kss)|*.kss|Text Files (*.txt)|*.txt|All Files (*.*)|*.*";
// The longest selection text the Open dialog may return (characters).
constexpr int kMaxSelectionLength = 32767;

QStringList DroppedCaptures(const QMimeData* data) {
    QStringList paths;
    if (data == nullptr || !data->hasUrls()) {
        return paths;
    }
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) {
            paths.append(QDir::toNativeSeparators(url.toLocalFile()));
        }
    }
    return paths;
}

}  // namespace

OpenCommand::OpenCommand(const OpenCommandParts& parts, QObject* parent)
    : QObject(parent), m_parts(parts) {}

void OpenCommand::Open() {
    // One decode loop at a time: a second one would share the file queue and the beacon count
    // with the running one. The menu item is disabled meanwhile; this also covers any other
    // way of reaching the command.
    if (m_decoding || m_parts.refuseToStart()) {
        return;
    }
    StartOpenCommand(m_parts.state);
    emit decodingChanged();

    toolkit::OpenDialogRequest request;
    request.filter = QString::fromLatin1(kOpenFilter);
    request.multipleSelection = true;
    request.maxSelectionLength = kMaxSelectionLength;
    const toolkit::OpenDialogResult result =
        m_parts.fileDialog.ShowOpen(&m_parts.view.window, request);
    switch (result.outcome) {
        case toolkit::OpenDialogResult::Outcome::Chosen:
            m_queue = FileQueueFromSelection(result.selection);
            break;
        case toolkit::OpenDialogResult::Outcome::Cancelled:
            // The queue of the last selection is decoded again.
            break;
        case toolkit::OpenDialogResult::Outcome::SelectionTooLarge:
            m_parts.messageBox.Show(&m_parts.view.window,
                                    QStringLiteral("Es wurden zu viele Dateien ausgewählt!"));
            return;
        case toolkit::OpenDialogResult::Outcome::Failed:
            return;
    }
    DecodeQueue();
}

void OpenCommand::OpenCaptures(const QStringList& paths) {
    // Refused during a pass, as a second File > Open is.
    if (m_decoding || paths.isEmpty() || m_parts.refuseToStart()) {
        return;
    }
    StartOpenCommand(m_parts.state);
    m_queue = paths;
    DecodeQueue();
}

bool OpenCommand::AcceptsDrop(const QMimeData* data) const {
    return !m_decoding && !DroppedCaptures(data).isEmpty();
}

bool OpenCommand::Drop(const QMimeData* data) {
    const QStringList paths = DroppedCaptures(data);
    if (m_decoding || paths.isEmpty()) {
        return false;
    }
    OpenCaptures(paths);
    return true;
}

void OpenCommand::StartQueue(const QString& capture) {
    m_queue = QStringList{capture};
}

void OpenCommand::AddToQueue(const QString& capture) {
    m_queue.append(capture);
}

void OpenCommand::RemoveFromQueue(const QString& capture) {
    m_queue.removeAll(capture);
}

void OpenCommand::DecodeQueue() {
    const QStringList queue = m_queue;
    // The queue is counted with a 16-bit counter; a queue it cannot count ends the command.
    if (queue.size() - 1 > INT16_MAX) {
        return;
    }
    m_decoding = true;
    emit decodingChanged();
    for (const QString& file : queue) {
        m_currentFile = file;
        m_parts.view.statusLine->setText(m_currentFile);
        if (!m_currentFile.isEmpty()) {
            DecodeCaptureFile(QFile::encodeName(m_currentFile).toStdString(), m_parts.state, *this,
                              {}, kCaptureBlockBytes, CaptureFileKinds::RegularOnly);
        }
        if (toolkit::Ending()) {
            return;  // File > Exit: nothing more runs
        }
        if (!m_currentFile.isEmpty()) {
            m_parts.browser.PointAtResult();
        }
    }
    m_decoding = false;
    emit decodingChanged();
}

void OpenCommand::ClearValueBoxes() {
    m_parts.view.ClearValueBoxes();
}

void OpenCommand::SetBusyCursor(bool on) {
    toolkit::SetBusyPointer(&m_parts.view.window, on);
}

void OpenCommand::AppendFrameLog(std::string_view line) {
    m_parts.view.AppendFrameLog(line);
}

void OpenCommand::AppendBeaconLog(std::string_view line) {
    m_parts.view.AppendBeaconLog(line);
}

void OpenCommand::AppendHexDump(std::string_view line) {
    m_parts.view.AppendHexDump(line);
}

bool OpenCommand::PumpEvents() {
    return toolkit::PumpEvents();
}

}  // namespace keldar
