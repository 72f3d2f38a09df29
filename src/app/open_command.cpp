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
#include "decode_worker.h"
#include "file_dialog.h"
#include "file_queue.h"
#include "log_history.h"
#include "main_view.h"
#include "message_box.h"
#include "services.h"
#include "status_line.h"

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
    : QObject(parent),
      m_parts(parts),
      m_worker(new DecodeWorker({.frameLog = true, .beaconLog = true}, this)) {
    connect(m_worker, &DecodeWorker::fileStarted, this, &OpenCommand::StartFile);
    connect(m_worker, &DecodeWorker::decoded, this, &OpenCommand::Apply);
    connect(m_worker, &DecodeWorker::fileEnded, this, &OpenCommand::EndFile);
    connect(m_worker, &DecodeWorker::passEnded, this, &OpenCommand::EndPass);
}

OpenCommand::~OpenCommand() {
    m_worker->Stop();
}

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
    // The queue is counted with a 16-bit counter; a queue it cannot count ends the command.
    if (m_queue.size() - 1 > INT16_MAX) {
        return;
    }
    m_decoding = true;
    m_beaconsFound = 0;
    emit decodingChanged();
    m_worker->Start(m_queue, m_parts.state);
}

bool OpenCommand::StopWhenEnding() {
    if (!toolkit::Ending()) {
        return false;
    }
    m_worker->Stop();  // File > Exit: nothing more runs
    return true;
}

void OpenCommand::StartFile(const QString& file) {
    if (StopWhenEnding()) {
        return;
    }
    m_currentFile = file;
    m_parts.view.statusLine->SetPathStatus(file);
    if (!file.isEmpty()) {
        m_parts.view.ClearValueBoxes();
        toolkit::SetBusyPointer(&m_parts.view.window, true);
    }
}

void OpenCommand::Apply(const DecodeBatch& batch) {
    if (StopWhenEnding()) {
        return;
    }
    DecodingState& state = m_parts.state;
    for (const auto& [n, record] : batch.beacons) {
        state.Table.Entry(n) = record;
    }
    state.BeaconCount = static_cast<std::int16_t>(batch.beaconCount);
    for (const std::string& line : batch.frameLog) {
        m_parts.logs.AddFrameLine(line);
    }
    for (const std::string& line : batch.beaconLog) {
        m_parts.logs.AddBeaconLine(line);
    }
    // One beacon log line for every beacon, stored or not.
    m_beaconsFound += static_cast<long long>(batch.beaconLog.size());
    emit progressed();
}

void OpenCommand::EndFile(const QString& file) {
    if (StopWhenEnding() || file.isEmpty()) {
        return;
    }
    toolkit::SetBusyPointer(&m_parts.view.window, false);
    m_parts.browser.PointAtResult();
}

void OpenCommand::EndPass() {
    if (StopWhenEnding()) {
        return;
    }
    m_worker->TakeLeftState(m_parts.state);
    if (m_beaconsFound > m_parts.state.BeaconCount) {
        // The table is full: say that the rest is not lost.
        m_parts.view.statusLine->setText(
            QStringLiteral("%1 of %2 beacons shown - History shows all")
                .arg(m_parts.state.BeaconCount)
                .arg(m_beaconsFound));
    }
    m_decoding = false;
    emit decodingChanged();
}

}  // namespace keldar
