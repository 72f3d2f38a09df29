// SPDX-License-Identifier: GPL-3.0-or-later
#include "live_session.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>

#include "beacon_browser.h"
#include "chart.h"
#include "decode_capture_file.h"
#include "live_receiver.h"
#include "live_sharing.h"
#include "log_history.h"
#include "main_view.h"
#include "message_box.h"
#include "open_command.h"
#include "receive_dialog.h"
#include "received_frame_decoder.h"
#include "sharing_text.h"
#include "status_line.h"

namespace keldar {

namespace {

// The chart is loaded at most five times a second while beacons arrive.
constexpr int kPlotIntervalMs = 200;

// Where the frames received live are decoded to: the logs go to the window's as for a file.
// The frames are decoded one at a time from the event loop, straight into the window's state.
class LiveSink : public DecodeSink {
public:
    explicit LiveSink(LogHistory& logs) : m_logs(logs) {}
    KeptLogs LogsKept() const override { return {.frameLog = true, .beaconLog = true}; }
    void AppendFrameLog(std::string_view line) override { m_logs.AddFrameLine(line); }
    void AppendBeaconLog(std::string_view line) override { m_logs.AddBeaconLine(line); }
    void AppendHexDump(std::string_view) override {}

private:
    LogHistory& m_logs;
};

std::optional<ReceiveSettings> AskWithReceiveDialog(QWidget* parent,
                                                    const ReceiveSettings& settings) {
    ReceiveDialog dialog(settings, parent);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.Settings();
}

}  // namespace

LiveSession::LiveSession(const LiveSessionParts& parts, QObject* parent)
    : QObject(parent),
      m_parts(parts),
      m_receiver(std::make_unique<LiveReceiver>()),
      m_sink(std::make_unique<LiveSink>(parts.logs)) {
    if (!m_parts.receiveDialog) {
        m_parts.receiveDialog = AskWithReceiveDialog;
    }
    m_plotTimer.setSingleShot(true);
    connect(&m_plotTimer, &QTimer::timeout, this, &LiveSession::PlotReceived);
    connect(m_receiver.get(), &LiveReceiver::frameReceived, this, &LiveSession::TakeReceivedFrame);
    connect(m_receiver.get(), &LiveReceiver::statusChanged, this,
            &LiveSession::ShowReceptionStatus);
    connect(m_receiver.get(), &LiveReceiver::captureFailed, this, [this](const QString& message) {
        m_captureProblem = message;
        ShowReceptionStatus();
    });
}

LiveSession::~LiveSession() = default;

bool LiveSession::RefuseOpen() {
    if (!m_receiving) {
        return false;
    }
    m_parts.messageBox.Show(&m_parts.view.window,
                            QStringLiteral("The window is receiving from a modem and shows "
                                           "those beacons. Choose File > Stop Receiving "
                                           "before opening captures."));
    return true;
}

void LiveSession::Start() {
    if (m_receiving) {
        return;
    }
    QWidget* window = &m_parts.view.window;
    if (m_parts.openCommand.Decoding()) {
        m_parts.messageBox.Show(window, QStringLiteral("Captures are being opened. Receive from a "
                                                       "modem once they are decoded."));
        return;
    }
    const std::optional<ReceiveSettings> chosen =
        m_parts.receiveDialog(window, ReceiveSettings::Load());
    if (!chosen) {
        return;
    }
    chosen->Save();
    QString error;
    if (!m_receiver->Start(chosen->host, chosen->port, chosen->captureFolder, error)) {
        m_parts.messageBox.Show(window, error);
        return;
    }
    // One Open command for everything received: the count starts at 0.
    m_receiving = true;
    m_tableRestarted = false;
    m_captureProblem.clear();
    const QString capture = QDir::toNativeSeparators(m_receiver->CapturePath());
    m_parts.openCommand.SetCurrentFile(capture);
    // The captures of this reception are the files of its Open command: the TLM File exports
    // and a cancelled Open later read them.
    m_parts.openCommand.StartQueue(capture);
    StartOpenCommand(m_parts.state);
    m_decoder = std::make_unique<ReceivedFrameDecoder>(m_parts.state, *m_sink);
    m_decoder->SetRestartWhenFull(true);
    m_parts.browser.PointAtResult();
    // Nothing received yet: no beacon of an earlier command is shown beside "#1 / 0".
    m_parts.view.ClearValueBoxes();
    m_parts.view.SetTimestampCaption({});
    m_parts.view.receiveAction->setEnabled(false);
    m_parts.view.stopReceivingAction->setEnabled(true);
    emit tableChanged();
    StartSharing(*chosen);
    ShowReceptionStatus();
}

void LiveSession::StartSharing(const ReceiveSettings& chosen) {
    m_sharing.reset();
    if (!chosen.share) {
        return;
    }
    auto sharing =
        std::make_unique<LiveSharing>(chosen.sharing, DefaultSpoolFolder(chosen.captureFolder));
    QString error;
    if (!sharing->Start(&error)) {
        // Receiving goes on: the captures keep every frame whether it is shared or not.
        m_parts.messageBox.Show(&m_parts.view.window,
                                error + QStringLiteral(". The window receives without sharing."));
        return;
    }
    connect(sharing.get(), &LiveSharing::changed, this, &LiveSession::ShowReceptionStatus);
    m_sharing = std::move(sharing);
}

void LiveSession::Stop() {
    if (!m_receiving) {
        return;
    }
    m_receiver->Stop();
    ForgetRemovedCapture();
    m_receiving = false;
    m_decoder.reset();
    if (m_plotTimer.isActive()) {
        PlotReceived();
    }
    m_parts.view.receiveAction->setEnabled(true);
    m_parts.view.stopReceivingAction->setEnabled(false);
    emit tableChanged();
    StatusText text;
    const QStringList& captures = m_parts.openCommand.Queue();
    if (captures.isEmpty()) {
        // Its one capture was removed as empty: there is no file to name.
        text.before = QStringLiteral("Stopped receiving from %1 - nothing was received")
                          .arg(m_receiver->Status().Address());
    } else {
        text.before =
            QStringLiteral("Stopped receiving - %1 beacons - ").arg(m_parts.state.BeaconCount);
        text.path = captures.last();
    }
    if (m_sharing) {
        // Frames still waiting stay in the spool and go out the next time sharing runs.
        text.after = QStringLiteral(" - ") + m_sharing->StatusText();
        m_sharing.reset();
    }
    m_parts.view.statusLine->SetStatus(text);
}

void LiveSession::ForgetRemovedCapture() {
    const QString& capture = m_parts.openCommand.CurrentFile();
    if (!QFileInfo::exists(capture)) {
        m_parts.openCommand.RemoveFromQueue(capture);
    }
}

void LiveSession::TakeReceivedFrame(const ReceivedFrame& frame) {
    if (!m_receiving || !m_decoder) {
        return;
    }
    DecodingState& state = m_parts.state;
    if (frame.recorded) {
        m_captureProblem.clear();
        const QString capture = QDir::toNativeSeparators(m_receiver->CapturePath());
        if (capture != m_parts.openCommand.CurrentFile()) {
            // A new capture, at UTC midnight or after a failed write; the one before is gone
            // when it had received nothing.
            ForgetRemovedCapture();
            m_parts.openCommand.SetCurrentFile(capture);
            m_parts.openCommand.AddToQueue(capture);
        }
    }
    if (m_sharing) {
        m_sharing->Take(frame);
    }
    // With the table full, the next beacon starts a new count, as a new Open would; the
    // capture keeps everything.
    const int before = state.BeaconCount;
    if (m_decoder->Take(frame).countRestarted) {
        m_tableRestarted = true;
    }
    if (state.BeaconCount != before) {
        m_parts.browser.PointAtNewBeacon();
        SchedulePlot();
        emit tableChanged();
    }
    ShowReceptionStatus();
}

void LiveSession::SchedulePlot() {
    if (!m_sinceLastPlot.isValid() || m_sinceLastPlot.elapsed() >= kPlotIntervalMs) {
        PlotReceived();
    } else if (!m_plotTimer.isActive()) {
        m_plotTimer.start(kPlotIntervalMs - static_cast<int>(m_sinceLastPlot.elapsed()));
    }
}

void LiveSession::PlotReceived() {
    m_plotTimer.stop();
    m_sinceLastPlot.start();
    // New beacons do not undo a zoom; a new plot chosen by the user still shows everything.
    m_parts.view.chart->KeepViewOnNextLoad();
    m_parts.browser.PlotParameter(m_parts.browser.SelectedParameter());
}

void LiveSession::ShowReceptionStatus() {
    if (!m_receiving) {
        return;
    }
    const ConnectionStatus& status = m_receiver->Status();
    StatusText text;
    if (status.state == ConnectionStatus::State::Receiving) {
        text.before = QStringLiteral("Receiving from %1 - %2 beacons - ")
                          .arg(status.Address())
                          .arg(m_parts.state.BeaconCount);
        if (m_captureProblem.isEmpty()) {
            text.path = m_parts.openCommand.CurrentFile();
        } else {
            text.before += m_captureProblem;
        }
        if (m_tableRestarted) {
            text.after = QStringLiteral(" - the table was full: counting again from 1");
        }
    } else {
        text.before = status.Text();
    }
    if (m_sharing) {
        text.after += QStringLiteral(" - ") + m_sharing->StatusText();
    }
    m_parts.view.statusLine->SetStatus(text);
}

}  // namespace keldar
