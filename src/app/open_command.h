// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

#include "decoding_state.h"

class QMimeData;
class QWidget;

namespace keldar {

namespace toolkit {
class FileDialogAdapter;
class MessageBoxAdapter;
}  // namespace toolkit

class BeaconBrowser;
class DecodeWorker;
class LogHistory;
class MainView;
struct DecodeBatch;

// What the Open command works on.
struct OpenCommandParts {
    DecodingState& state;
    BeaconBrowser& browser;
    MainView& view;
    LogHistory& logs;
    toolkit::FileDialogAdapter& fileDialog;
    toolkit::MessageBoxAdapter& messageBox;
    // Tells the user why no Open can start now and answers true; false when one can.
    std::function<bool()> refuseToStart;
};

// File > Open, captures given on the command line and drops: the file queue of the last
// selection and the decode pass over it, one file after the other, on a worker thread. The
// window answers all along; what the pass finds is applied to the decoding state as it
// arrives: the value boxes empty and the pointer busy while a file is decoded, the browser
// pointed at the result when it ends.
class OpenCommand : public QObject {
    Q_OBJECT
public:
    explicit OpenCommand(const OpenCommandParts& parts, QObject* parent = nullptr);
    // Stops a running pass.
    ~OpenCommand() override;

    // File > Open: the file dialog, then the decode of the chosen captures; a cancelled
    // dialog decodes the last selection again.
    void Open();
    // The Open command for these paths without the dialog (command line, drops): the queue
    // becomes these paths, which are decoded in order. Refused during a pass, and for none.
    void OpenCaptures(const QStringList& paths);

    // Drops: the local files of a drop, in the order given, are opened as one Open command.
    // Whether a drop of this data would be taken now.
    bool AcceptsDrop(const QMimeData* data) const;
    // Opens the files of the drop; false when it is refused.
    bool Drop(const QMimeData* data);

    // True while the command is decoding its queue.
    bool Decoding() const { return m_decoding; }
    // The files of the last Open command, entries it skipped (empty ones) included.
    const QStringList& Queue() const { return m_queue; }
    // The capture being decoded or last decoded.
    const QString& CurrentFile() const { return m_currentFile; }

    // Live reception records into captures that are the files of its own Open command.
    void StartQueue(const QString& capture);
    void AddToQueue(const QString& capture);
    void RemoveFromQueue(const QString& capture);
    void SetCurrentFile(const QString& capture) { m_currentFile = capture; }

signals:
    // A pass began or ended.
    void decodingChanged();
    // What the pass found so far was applied to the decoding state.
    void progressed();

private:
    void DecodeQueue();
    // The worker's messages, in the order it sent them. Once the program is ending, the pass
    // is stopped instead.
    bool StopWhenEnding();
    void StartFile(const QString& file);
    void Apply(const DecodeBatch& batch);
    void EndFile(const QString& file);
    void EndPass();

    OpenCommandParts m_parts;
    DecodeWorker* m_worker = nullptr;
    QStringList m_queue;
    QString m_currentFile;
    bool m_decoding = false;
    // Beacons the command's pass found, also those past the table's end.
    long long m_beaconsFound = 0;
};

}  // namespace keldar
