// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <cstdint>
#include <span>

namespace keldar {

// Keeps every received record in a capture file of the chosen folder. Files are named after
// their UTC start, keldar-YYYYMMDD-HHMMSSZ.kss, are always created new (never over an existing
// file), and a new one starts with the first record of each UTC day. A capture still empty when
// it is closed is removed. Each append is flushed
// to the disk before it returns, so a crash or a power cut keeps everything appended before.
class CaptureRecorder {
public:
    explicit CaptureRecorder(QString folder);
    ~CaptureRecorder();
    CaptureRecorder(const CaptureRecorder&) = delete;
    CaptureRecorder& operator=(const CaptureRecorder&) = delete;

    // Creates the folder when missing and the first capture, named after `now`. False, with
    // the reason in `error`, when that cannot be done.
    bool Start(const QDateTime& now, QString& error);

    // Appends the bytes of one frame received at `receivedAt` (UTC), starting a new file when
    // the UTC day has changed. False when they could not be written to the disk: what was
    // written of them is cut off again, so the capture always ends with a whole record. Only
    // the first failure of a run of them gives a message in `message` (with the system's
    // reason); the first append that succeeds after it returns true with a message giving the
    // count of frames lost. `message` stays empty otherwise.
    bool Append(std::span<const std::uint8_t> bytes, const QDateTime& receivedAt, QString& message);

    // On by default: each append waits until the bytes are on the disk, not only handed to the
    // system. Tests that record tens of thousands of frames turn it off.
    void SetSyncToDisk(bool on) { m_syncToDisk = on; }

    // Closes the capture; everything appended is on the disk already. An empty capture is
    // removed.
    void Close();

    QString Folder() const { return m_folder; }
    // The capture being written, empty before Start and after Close.
    QString CurrentPath() const;

    // The file name for a capture started at `start`: keldar-YYYYMMDD-HHMMSSZ.kss.
    static QString FileNameFor(const QDateTime& start);

private:
    bool Open(const QDateTime& start, QString& error);
    bool Write(std::span<const std::uint8_t> bytes, QString& reason);

    QString m_folder;
    QFile m_file;
    QDate m_day;  // UTC day of the capture being written
    bool m_syncToDisk = true;
    qint64 m_lostFrames = 0;  // appends that failed since the last one that succeeded
};

}  // namespace keldar
