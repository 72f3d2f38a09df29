// SPDX-License-Identifier: GPL-3.0-or-later
#include "sids_spool.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <utility>

#include "kiss_deframer.h"
#include "sync_to_disk.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace keldar {

namespace {

const QString kEntrySuffix = QStringLiteral(".sids");
const QString kAnswerSuffix = QStringLiteral(".answer");
// Temporary files start with a dot and lack the ".sids" suffix, so the entry lists, which look for
// "*.sids", never pick one up.
const QString kTemporaryPrefix = QStringLiteral(".incoming-");
// A submission body is under 1 KiB for a beacon; the largest record a modem's stream may carry
// takes twice its size in hex, and the other fields fit in the rest.
constexpr qint64 kLargestEntry = 2 * static_cast<qint64>(KissDeframer::kMaxRecordBytes) + 4096;
// The answer is cut to this many bytes of UTF-8 before it is written beside a refused entry, and
// Refused reads no more than this back.
constexpr qint64 kLargestAnswer = 4 * 1024;  // what is kept of a server's answer

// The shape EntryName gives a timestamp like "2024-05-17T12:34:56.789Z": 19 characters of time,
// '-', 32 lowercase hex digits and ".sids"; files of any other name are ignored by Open.
bool IsEntryName(const QString& name) {
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9]{8}T[0-9]{9}Z-[0-9a-f]{32}\\.sids$"));
    return pattern.match(name).hasMatch();
}

// On Unix the folder itself is synced so a new or renamed name lasts through a crash; elsewhere
// this does nothing.
void SyncFolder(const QString& directory) {
#ifdef Q_OS_UNIX
    const int handle = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY);
    if (handle >= 0) {
        SyncToDisk(handle);  // the folder's list of names
        ::close(handle);
    }
#else
    Q_UNUSED(directory);
#endif
}

// Writes `contents` to `path` through an exclusively created temporary file in the same folder
// and a rename that fails rather than replace an existing file.
bool WriteNewFile(const QString& path, const QByteArray& contents, QString* error) {
    // The temporary file is made in the destination folder so the rename stays within one file
    // system.
    const QString folder = QFileInfo(path).absolutePath();
    QTemporaryFile temporary(folder + QLatin1Char('/') + kTemporaryPrefix +
                             QStringLiteral("XXXXXX"));
    if (!temporary.open()) {
        *error =
            QStringLiteral("cannot create a file in %1: %2").arg(folder, temporary.errorString());
        return false;
    }
    // On a short write or failed flush the temporary file is still auto-removed, so no partial
    // file stays behind.
    if (temporary.write(contents) != contents.size() || !temporary.flush()) {
        *error = QStringLiteral("cannot write %1: %2")
                     .arg(temporary.fileName(), temporary.errorString());
        return false;
    }
    // The contents reach the disk before the rename, so the final name never points at partial
    // contents after a crash.
    SyncToDisk(temporary.handle());
    temporary.close();
    // QFile::rename returns false when the destination exists, so an entry already written is
    // never replaced.
    if (!QFile::rename(temporary.fileName(), path)) {
        *error = QFile::exists(path) ? QStringLiteral("%1 exists already").arg(path)
                                     : QStringLiteral("cannot create %1").arg(path);
        return false;
    }
    // Once renamed, the file must outlive the QTemporaryFile object, so removal on destruction is
    // turned off.
    temporary.setAutoRemove(false);
    SyncFolder(folder);
    return true;
}

// At most limit bytes are read; an open failure sets error and returns an empty array.
QByteArray ReadSmallFile(const QString& path, qint64 limit, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return {};
    }
    return file.read(limit);
}

}  // namespace

SidsSpool::SidsSpool(QString directory) : m_directory(std::move(directory)) {}

SidsSpool::~SidsSpool() = default;

QString SidsSpool::EntryPath(const QString& name) const {
    return m_directory + QLatin1Char('/') + name;
}

QString SidsSpool::RefusedPath(const QString& name) const {
    return m_directory + QStringLiteral("/refused/") + name;
}

// The time keeps only its digits and letters: "2024-05-17T12:34:56.789Z" gives
// "20240517T123456789Z"; the hash covers timestamp, a newline and frame, and its first 32 hex
// digits are kept, so the same frame at the same time always gives the same name.
QString SidsSpool::EntryName(const SidsSubmission& submission) {
    QString time = submission.timestamp;
    time.remove(QLatin1Char('-')).remove(QLatin1Char(':')).remove(QLatin1Char('.'));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(submission.timestamp.toUtf8());
    hash.addData(QByteArrayView("\n"));
    hash.addData(submission.frame.toUtf8());
    return time + QLatin1Char('-') + QString::fromLatin1(hash.result().toHex().left(32)) +
           kEntrySuffix;
}

bool SidsSpool::Open(QString* error) {
    QDir folder(m_directory);
    // One mkpath creates both the spool folder and its "refused" folder.
    if (!folder.mkpath(QStringLiteral("refused"))) {
        *error = QStringLiteral("cannot create the spool folder %1").arg(m_directory);
        return false;
    }
    // The path is made absolute so later paths do not depend on the working folder.
    m_directory = folder.absolutePath();

    m_lock = std::make_unique<QLockFile>(m_directory + QStringLiteral("/lock"));
    m_lock->setStaleLockTime(0);  // held for as long as the program runs
    // tryLock(0) returns at once; on failure the lock file's information names the process holding
    // it, and the lock object is dropped so the spool stays closed.
    if (!m_lock->tryLock(0)) {
        qint64 pid = 0;
        QString host, application;
        m_lock->getLockInfo(&pid, &host, &application);
        *error = m_lock->error() == QLockFile::LockFailedError
                     ? QStringLiteral("the spool %1 is in use by another program (process %2)")
                           .arg(m_directory)
                           .arg(pid)
                     : QStringLiteral("cannot lock the spool %1").arg(m_directory);
        m_lock.reset();
        return false;
    }

    // Left over from a write that a crash interrupted: never renamed, so never an entry (nor
    // a refused one).
    for (QDir place : {folder, QDir(folder.filePath(QStringLiteral("refused")))}) {
        for (const QString& name :
             place.entryList({kTemporaryPrefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden)) {
            place.remove(name);
        }
    }

    m_sentLog.setFileName(m_directory + QStringLiteral("/sent"));
    // In Append mode every write goes to the end; the seek lets the names already there be read
    // first.
    if (!m_sentLog.open(QIODevice::ReadWrite | QIODevice::Append)) {
        *error =
            QStringLiteral("cannot open %1: %2").arg(m_sentLog.fileName(), m_sentLog.errorString());
        m_lock.reset();
        return false;
    }
    m_sentLog.seek(0);
    QByteArray line;
    while (!m_sentLog.atEnd()) {
        // An entry name is 57 characters, so the 256-byte limit fits each valid line; a longer
        // line is read in pieces that fail IsEntryName and are skipped.
        line = m_sentLog.readLine(256);
        const QString name = QString::fromLatin1(line).trimmed();
        if (IsEntryName(name)) {
            m_sent.insert(name);
        }
    }
    if (!line.isEmpty() && !line.endsWith('\n')) {
        // A line cut short by a crash: the next name starts on a line of its own.
        m_sentLog.write("\n");
        m_sentLog.flush();
    }

    m_waiting.clear();
    // Each entry found is either removed, when its name is already in "sent", or counted as
    // waiting; files with the suffix but another name are left as they are.
    for (const QString& name : folder.entryList({QLatin1Char('*') + kEntrySuffix}, QDir::Files)) {
        if (!IsEntryName(name)) {
            continue;
        }
        if (m_sent.contains(name)) {
            // Sent, but the program stopped before it could remove the entry.
            folder.remove(name);
        } else {
            m_waiting.insert(name);
        }
    }
    return true;
}

SidsSpool::AddResult SidsSpool::Add(const SidsSubmission& submission, QString* error) {
    const QString name = EntryName(submission);
    // Duplicates are checked in memory for waiting and sent entries, and on disk for refused ones,
    // whose names are not kept in memory.
    if (m_waiting.count(name) != 0) {
        return AddResult::AlreadyWaiting;
    }
    if (m_sent.contains(name)) {
        return AddResult::AlreadySent;
    }
    if (QFile::exists(RefusedPath(name))) {
        return AddResult::AlreadyRefused;
    }
    // On a failed write the name is not added to the waiting set, so a later Add of the same
    // submission tries again.
    if (!WriteNewFile(EntryPath(name), FormEncode(SubmissionFields(submission)), error)) {
        return AddResult::Failed;
    }
    m_waiting.insert(name);
    return AddResult::Added;
}

QList<QString> SidsSpool::Waiting() const {
    // std::set keeps names sorted, and names start with the reception time, so the list is oldest
    // first.
    return {m_waiting.begin(), m_waiting.end()};
}

// Before an entry is sent it must be a regular file of sensible size, parse as a submission, and
// give back its own name from its contents, so a file edited or put there under another name is
// refused.
std::optional<QByteArray> SidsSpool::ReadBody(const QString& name, QString* error) const {
    const QString path = EntryPath(name);
    QByteArray body;
#ifdef Q_OS_UNIX
    // Never through a link, nor from anything but a regular file: an entry is only what the
    // program wrote there itself.
    const int handle =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0) {
        const int reason = errno;
        *error = reason == ELOOP ? QStringLiteral("%1 is not a regular file").arg(path)
                                 : QStringLiteral("cannot read %1: %2")
                                       .arg(path, QString::fromLocal8Bit(std::strerror(reason)));
        return std::nullopt;
    }
    struct stat status {};
    if (::fstat(handle, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(handle);
        *error = QStringLiteral("%1 is not a regular file").arg(path);
        return std::nullopt;
    }
    // An empty file or one over kLargestEntry is refused before anything is read.
    if (status.st_size <= 0 || status.st_size > kLargestEntry) {
        ::close(handle);
        *error = QStringLiteral("%1 is damaged (%2 bytes)").arg(path).arg(status.st_size);
        return std::nullopt;
    }
    QFile file;
    // QFile takes over the descriptor and closes it; when it cannot, the descriptor is closed
    // here.
    if (!file.open(handle, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(handle);
    }
    // One byte more than the cap is read, so a file that grew after fstat is caught by the size
    // check below.
    body = file.read(kLargestEntry + 1);
#else
    QString problem;
    body = ReadSmallFile(path, kLargestEntry + 1, &problem);
    if (!problem.isEmpty()) {
        *error = problem;
        return std::nullopt;
    }
#endif
    // Both platform paths end here with the same size check before parsing.
    if (body.isEmpty() || body.size() > kLargestEntry) {
        *error = QStringLiteral("%1 is damaged (%2 bytes)").arg(path).arg(body.size());
        return std::nullopt;
    }
    const auto submission = ParseSubmissionBody(body);
    if (!submission) {
        *error = QStringLiteral("%1 is not a frame entry").arg(path);
        return std::nullopt;
    }
    if (EntryName(*submission) != name) {
        *error = QStringLiteral("%1 does not match its name").arg(path);
        return std::nullopt;
    }
    return body;
}

bool SidsSpool::MarkSent(const QString& name, QString* error) {
    // The record first: should the program stop between the two steps, the entry is removed at
    // the next start instead of being sent again.
    const QByteArray line = name.toLatin1() + '\n';
    if (m_sentLog.write(line) != line.size() || !m_sentLog.flush()) {
        *error = QStringLiteral("cannot write %1: %2")
                     .arg(m_sentLog.fileName(), m_sentLog.errorString());
        return false;
    }
    SyncToDisk(m_sentLog.handle());
    // The sets change even when the file cannot be removed, so the entry stops counting as waiting
    // and Open removes the file at the next start.
    m_sent.insert(name);
    m_waiting.erase(name);
    if (!QFile::remove(EntryPath(name))) {
        *error =
            QStringLiteral("cannot remove %1 (removed at the next start)").arg(EntryPath(name));
        return false;
    }
    return true;
}

bool SidsSpool::SetAside(const QString& name, const QString& answer, QString* error) {
    const QString answerPath = RefusedPath(name + kAnswerSuffix);
    QString problem;
    // An answer file left by an earlier attempt counts as written, so a SetAside retried after a
    // failed move goes on to the move; the cut is in bytes, not characters.
    if (!WriteNewFile(answerPath, answer.toUtf8().left(kLargestAnswer), &problem) &&
        !QFile::exists(answerPath)) {
        *error = problem;
        return false;
    }
    // The move fails when a refused entry of the same name exists or the file cannot be renamed;
    // the entry then stays waiting.
    if (!QFile::rename(EntryPath(name), RefusedPath(name))) {
        *error = QStringLiteral("cannot move %1 to %2").arg(EntryPath(name), RefusedPath(name));
        return false;
    }
    SyncFolder(m_directory);
    m_waiting.erase(name);
    return true;
}

QList<RefusedEntry> SidsSpool::Refused() const {
    QList<RefusedEntry> refused;
    const QDir folder(m_directory + QStringLiteral("/refused"));
    // Listing by name puts the oldest refused entries first; an unreadable answer is shown as the
    // problem reading it.
    for (const QString& name :
         folder.entryList({QLatin1Char('*') + kEntrySuffix}, QDir::Files, QDir::Name)) {
        QString problem;
        const QByteArray answer =
            ReadSmallFile(folder.filePath(name + kAnswerSuffix), kLargestAnswer, &problem);
        refused.append({name, problem.isEmpty() ? QString::fromUtf8(answer) : problem});
    }
    return refused;
}

}  // namespace keldar
