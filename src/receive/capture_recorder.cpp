// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture_recorder.h"

#include <QDir>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

#include "sync_to_disk.h"

namespace keldar {

namespace {

// Two captures started within the same second get a counter after the time.
constexpr int kMaxNamesPerSecond = 100;

bool FlushToDisk(QFile& file, bool toDisk = true) {
    return file.flush() && (!toDisk || SyncToDisk(file.handle()));
}

// Removes the open capture's file when nothing was written to it. Only that file goes: a file
// put in its place meanwhile, or one with bytes, stays.
void RemoveIfEmpty(QFile& file) {
#ifdef Q_OS_WIN
    if (file.size() == 0) {
        file.close();
        file.remove();
    }
#else
    struct stat open {};
    struct stat named {};
    const QByteArray path = QFile::encodeName(file.fileName());
    if (::fstat(file.handle(), &open) == 0 && open.st_size == 0 &&
        ::stat(path.constData(), &named) == 0 && named.st_dev == open.st_dev &&
        named.st_ino == open.st_ino) {
        ::unlink(path.constData());
    }
#endif
}

}  // namespace

CaptureRecorder::CaptureRecorder(QString folder) : m_folder(std::move(folder)) {}

CaptureRecorder::~CaptureRecorder() {
    Close();
}

QString CaptureRecorder::FileNameFor(const QDateTime& start) {
    return start.toUTC().toString(u"'keldar-'yyyyMMdd-HHmmss'Z.kss'");
}

bool CaptureRecorder::Start(const QDateTime& now, QString& error) {
    Close();
    if (!QDir().mkpath(m_folder)) {
        error = QStringLiteral("Cannot create the capture folder %1")
                    .arg(QDir::toNativeSeparators(m_folder));
        return false;
    }
    return Open(now, error);
}

bool CaptureRecorder::Open(const QDateTime& start, QString& error) {
    const QDateTime utc = start.toUTC();
    const QString name = FileNameFor(utc);
    const QDir folder(m_folder);
    for (int n = 1; n <= kMaxNamesPerSecond; ++n) {
        QString candidate = n == 1 ? name : name.chopped(4) + QStringLiteral("-%1.kss").arg(n);
        m_file.setFileName(folder.filePath(candidate));
        // NewOnly: created exclusively, never opened over a file that is already there.
        // Append: every write lands at the end, also after a record was cut off again.
        if (m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::NewOnly)) {
            m_day = utc.date();
            return true;
        }
        // Taken by a file or a link (even one that leads nowhere): the next name.
        const QFileInfo taken(m_file.fileName());
        if (!taken.exists() && !taken.isSymLink()) {
            break;
        }
    }
    error = QStringLiteral("Cannot create a capture in %1: %2")
                .arg(QDir::toNativeSeparators(m_folder), m_file.errorString());
    m_file.setFileName(QString());
    return false;
}

bool CaptureRecorder::Write(std::span<const std::uint8_t> bytes, QString& reason) {
#ifdef Q_OS_WIN
    const auto size = static_cast<qint64>(bytes.size());
    if (m_file.write(reinterpret_cast<const char*>(bytes.data()), size) != size ||
        !FlushToDisk(m_file, m_syncToDisk)) {
        reason = m_file.errorString();
        return false;
    }
    return true;
#else
    // Written straight to the handle: the system's reason for a short write (a full disk)
    // is known only here.
    const auto* data = reinterpret_cast<const char*>(bytes.data());
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(m_file.handle(), data, left);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            reason = QString::fromLocal8Bit(std::strerror(written < 0 ? errno : ENOSPC));
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    if (m_syncToDisk && !SyncToDisk(m_file.handle())) {
        reason = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
#endif
}

bool CaptureRecorder::Append(std::span<const std::uint8_t> bytes, const QDateTime& receivedAt,
                             QString& message) {
    const QDateTime utc = receivedAt.toUTC();
    if (m_file.isOpen() && utc.date() != m_day) {
        Close();
    }
    QString reason;
    if (!m_file.isOpen() && !Open(utc, reason)) {
        if (m_lostFrames++ == 0) {
            message = reason;
        }
        return false;
    }
    const qint64 end = m_file.size();
    if (!Write(bytes, reason)) {
        // The capture ends with the last whole record again; a file that cannot be cut back
        // is left, and the next frame starts a new one.
        if (!m_file.resize(end)) {
            Close();
        }
        if (m_lostFrames++ == 0) {
            message = QStringLiteral(
                          "Cannot write the capture %1: %2; frames are lost until "
                          "there is room again")
                          .arg(QDir::toNativeSeparators(m_file.fileName()), reason);
        }
        return false;
    }
    if (m_lostFrames > 0) {
        message = QStringLiteral("Recording again into %1; %2 frames were lost")
                      .arg(QDir::toNativeSeparators(m_file.fileName()))
                      .arg(m_lostFrames);
        m_lostFrames = 0;
    }
    return true;
}

void CaptureRecorder::Close() {
    if (m_file.isOpen()) {
        FlushToDisk(m_file);
        RemoveIfEmpty(m_file);  // a capture that received nothing would only clutter the folder
        m_file.close();
    }
    m_file.setFileName(QString());
}

QString CaptureRecorder::CurrentPath() const {
    return m_file.isOpen() ? m_file.fileName() : QString();
}

}  // namespace keldar
