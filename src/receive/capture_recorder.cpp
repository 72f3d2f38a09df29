#include "capture_recorder.h"

#include <QDir>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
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
        if (m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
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

bool CaptureRecorder::Append(std::span<const std::uint8_t> bytes, const QDateTime& receivedAt,
                             QString& error) {
    const QDateTime utc = receivedAt.toUTC();
    if (m_file.isOpen() && utc.date() != m_day) {
        Close();
    }
    if (!m_file.isOpen() && !Open(utc, error)) {
        return false;
    }
    const auto size = static_cast<qint64>(bytes.size());
    if (m_file.write(reinterpret_cast<const char*>(bytes.data()), size) != size ||
        !FlushToDisk(m_file, m_syncToDisk)) {
        error = QStringLiteral("Cannot write the capture %1: %2")
                    .arg(QDir::toNativeSeparators(m_file.fileName()), m_file.errorString());
        // The next append starts a fresh file rather than adding to a damaged one.
        Close();
        return false;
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
