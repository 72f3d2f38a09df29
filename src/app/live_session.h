// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "decoding_state.h"
#include "receive_settings.h"

class QWidget;

namespace keldar {

namespace toolkit {
class MessageBoxAdapter;
}  // namespace toolkit

class BeaconBrowser;
class DecodeSink;
class LiveReceiver;
class LiveSharing;
class LogHistory;
class MainView;
class OpenCommand;
class ReceivedFrameDecoder;
struct ReceivedFrame;

// Asks where to receive from, starting from the remembered settings; nothing when the user
// cancels.
using ReceiveDialogFunction =
    std::function<std::optional<ReceiveSettings>(QWidget*, const ReceiveSettings&)>;

// What the live session works on.
struct LiveSessionParts {
    DecodingState& state;
    BeaconBrowser& browser;
    MainView& view;
    LogHistory& logs;
    OpenCommand& openCommand;  // its queue holds the captures of the reception
    toolkit::MessageBoxAdapter& messageBox;
    ReceiveDialogFunction receiveDialog;  // empty: the Receive from Modem dialog
};

// File > Receive from Modem... until File > Stop Receiving: the receiver, the decode of every
// frame received, sharing with SatNOGS, the status line, and a new count when the table is full.
class LiveSession : public QObject {
    Q_OBJECT
public:
    explicit LiveSession(const LiveSessionParts& parts, QObject* parent = nullptr);
    ~LiveSession() override;

    // File > Receive from Modem...: asks for the modem and the capture folder, then decodes
    // every frame received as one Open command, keeping them all in captures.
    void Start();
    // File > Stop Receiving: the connection is closed, the capture complete.
    void Stop();

    bool Receiving() const { return m_receiving; }
    LiveReceiver& Receiver() { return *m_receiver; }
    LiveSharing* Sharing() { return m_sharing.get(); }

    // Tells why an Open cannot start now (receiving) and answers true; false when it can.
    bool RefuseOpen();

signals:
    // Reception started or stopped, or beacons were stored.
    void tableChanged();

private:
    void StartSharing(const ReceiveSettings& chosen);
    // Drops the current capture from the file queue when it is gone: the recorder removes a
    // capture that received nothing.
    void ForgetRemovedCapture();
    void TakeReceivedFrame(const ReceivedFrame& frame);
    void ShowReceptionStatus();
    void SchedulePlot();
    void PlotReceived();

    LiveSessionParts m_parts;
    // The receiver, the decode pass its frames go through, and the chart replotted at most
    // five times a second.
    std::unique_ptr<LiveReceiver> m_receiver;
    std::unique_ptr<DecodeSink> m_sink;
    std::unique_ptr<ReceivedFrameDecoder> m_decoder;
    bool m_receiving = false;
    bool m_tableRestarted = false;  // the table filled up and a new count began
    QString m_captureProblem;       // why the last frame could not be recorded
    std::unique_ptr<LiveSharing> m_sharing;
    QTimer m_plotTimer;
    QElapsedTimer m_sinceLastPlot;
};

}  // namespace keldar
