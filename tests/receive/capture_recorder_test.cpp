// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture_recorder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#ifndef Q_OS_WIN
#include <sys/resource.h>

#include <csignal>
#endif

#include "capture_builder.h"

namespace keldar::testing {
namespace {

QDateTime Utc(const char* text) {
    QDateTime time = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs);
    time.setTimeSpec(Qt::UTC);
    return time;
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

QByteArray AsBytes(const Bytes& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

// Checks that the name comes from the UTC start time, with milliseconds dropped, and that a file
// already holding that name gets a suffixed name while its content stays unchanged.
TEST(CaptureRecorder, NamedAfterItsUtcStartAndNeverOverAnExistingFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDateTime start = Utc("2024-05-17T23:59:58.500");
    // Milliseconds are not part of the name: 23:59:58.500 gives 235958, and the Z marks the time
    // as UTC.
    EXPECT_EQ(CaptureRecorder::FileNameFor(start), "keldar-20240517-235958Z.kss");
    // Local times name the file by their UTC time too.
    EXPECT_EQ(CaptureRecorder::FileNameFor(start.toOffsetFromUtc(7200)),
              "keldar-20240517-235958Z.kss");

    // Creates a file with known content under the exact name the recorder would choose, so Start
    // has to pick another name instead of writing over it.
    QFile existing(dir.filePath("keldar-20240517-235958Z.kss"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("keep me");
    existing.close();

    CaptureRecorder recorder(dir.path());
    QString error;
    ASSERT_TRUE(recorder.Start(start, error)) << error.toStdString();
    // The first free name adds "-2" before the extension.
    EXPECT_EQ(recorder.CurrentPath(), dir.filePath("keldar-20240517-235958Z-2.kss"));
    EXPECT_EQ(ReadAll(existing.fileName()), "keep me");
}

TEST(CaptureRecorder, LinkAtTheNameIsPassedOverLikeAFile) {
    // Dangling or not, a link is left alone and never written through.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath("elsewhere");
    // The link points at a path that does not exist, so opening it for writing would create
    // `target`; the last check shows the recorder moved on to the "-2" name without doing that.
    ASSERT_TRUE(QFile::link(target, dir.filePath("keldar-20240517-120000Z.kss")));
    CaptureRecorder recorder(dir.path());
    QString error;
    ASSERT_TRUE(recorder.Start(Utc("2024-05-17T12:00:00.000"), error)) << error.toStdString();
    EXPECT_EQ(recorder.CurrentPath(), dir.filePath("keldar-20240517-120000Z-2.kss"));
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST(CaptureRecorder, EveryAppendIsOnDiskAndANewFileStartsAtUtcMidnight) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder two levels down does not exist yet, so Start has to create it before it can open
    // the file.
    CaptureRecorder recorder(dir.path() + "/new/folder");
    QString error;
    ASSERT_TRUE(recorder.Start(Utc("2024-05-17T23:59:58.500"), error)) << error.toStdString();
    const QString first = recorder.CurrentPath();

    const Bytes a = KissRecord(Bytes{0x00, 1, 2});
    const Bytes b = KissRecord(Bytes{0x00, 3});
    // 23:59:59.999 is still on the 17th in UTC, so record a stays in the first file.
    ASSERT_TRUE(recorder.Append(a, Utc("2024-05-17T23:59:59.999"), error));
    // Readable by anyone while the recorder still has the file open.
    EXPECT_EQ(ReadAll(first), AsBytes(a));

    // One millisecond past UTC midnight, the recorder moves to a new file named after 00:00:00 on
    // the 18th, and b goes only there.
    ASSERT_TRUE(recorder.Append(b, Utc("2024-05-18T00:00:00.001"), error));
    const QString second = recorder.CurrentPath();
    EXPECT_EQ(QFileInfo(second).fileName(), "keldar-20240518-000000Z.kss");
    // The switch leaves the first file exactly as it was, with no bytes of b in it.
    EXPECT_EQ(ReadAll(first), AsBytes(a));
    EXPECT_EQ(ReadAll(second), AsBytes(b));
    recorder.Close();
    // Once closed, no file is current, so the path is empty.
    EXPECT_TRUE(recorder.CurrentPath().isEmpty());
}

#ifndef Q_OS_WIN
// Files of this process cannot grow past `bytes` while it lives: writes past it fail as on a
// full disk ("File too large" instead of "No space left on device").
class FileSizeLimit {
public:
    // SIGXFSZ is ignored first, so a write past the limit fails with an error instead of the
    // signal ending the test process; the old limit and handler are kept for the destructor.
    explicit FileSizeLimit(rlim_t bytes) {
        m_oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        // Only the soft limit changes and the hard limit stays, so the process may raise the soft
        // limit again in the destructor without special rights.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Puts the previous limit and SIGXFSZ handler back, so writes after the scope ends can grow
    // the file again.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldSignal);
    }

private:
    rlimit m_old{};
    void (*m_oldSignal)(int) = nullptr;
};

// A failing append must leave the file at the end of the last whole record, report the failure
// once, and on the next success say how many frames were lost.
TEST(CaptureRecorder, FullDiskCutsTheRecordBackAndSaysSoOnce) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CaptureRecorder recorder(dir.path());
    QString message;
    ASSERT_TRUE(recorder.Start(Utc("2024-05-17T12:00:00.000"), message));
    const QString path = recorder.CurrentPath();
    const QDateTime at = Utc("2024-05-17T12:00:01.000");
    const Bytes a = KissRecord(Bytes{0x00, 1, 2, 3, 4, 5, 6, 7, 8});
    const Bytes d = KissRecord(Bytes{0x00, 9});
    ASSERT_TRUE(recorder.Append(a, at, message));
    EXPECT_TRUE(message.isEmpty());
    {
        // Room for half of the next record only.
        FileSizeLimit full(a.size() + 5);
        // a.size() bytes are already written and the limit is a.size() + 5, so each new copy of a
        // can only partly fit; the check after each try shows the partial bytes are cut away.
        std::vector<QString> messages;
        for (int i = 0; i < 3; ++i) {
            message.clear();
            EXPECT_FALSE(recorder.Append(a, at, message));
            messages.push_back(message);
            EXPECT_EQ(ReadAll(path), AsBytes(a)) << "frame " << i;
        }
        // Only the first failure has a message, naming the path and the system's error text; the
        // next two failures return false with an empty message.
        EXPECT_TRUE(messages[0].startsWith("Cannot write the capture " + path + ": File too large"))
            << messages[0].toStdString();
        EXPECT_EQ(messages[1], QString());
        EXPECT_EQ(messages[2], QString());
    }
    message.clear();
    // The limit is gone here, so d fits; the message counts all three failed appends, the path
    // stays the same and the file holds a then d with nothing in between.
    ASSERT_TRUE(recorder.Append(d, at, message));
    EXPECT_EQ(message, "Recording again into " + path + "; 3 frames were lost");
    EXPECT_EQ(recorder.CurrentPath(), path);
    EXPECT_EQ(ReadAll(path), AsBytes(a) + AsBytes(d));
}
#endif

// A capture file is created by Start and removed by Close when nothing was appended to it, but
// another file at the same path is left alone.
TEST(CaptureRecorder, CaptureThatReceivedNothingIsRemovedAtTheEnd) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    CaptureRecorder idle(dir.path());
    ASSERT_TRUE(idle.Start(Utc("2024-05-17T12:00:00.000"), error));
    const QString empty = idle.CurrentPath();
    EXPECT_TRUE(QFileInfo::exists(empty));  // created at once: the folder is known writable
    idle.Close();
    EXPECT_FALSE(QFileInfo::exists(empty));

    // A file put in the empty capture's place stays.
    CaptureRecorder replaced(dir.path());
    ASSERT_TRUE(replaced.Start(Utc("2024-05-17T12:00:01.000"), error));
    const QString path = replaced.CurrentPath();
    // Removes the recorder's file and puts a new empty one at the same path, with NewOnly making
    // sure the open creates it; Close is expected to keep it although it is just as empty.
    ASSERT_TRUE(QFile::remove(path));
    QFile other(path);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly | QIODevice::NewOnly));
    other.close();
    replaced.Close();
    EXPECT_TRUE(QFileInfo::exists(path));
}

// Both a path that is a regular file and a path below one must fail at Start with a "Cannot
// create" message that names the folder in native form, and leave no current path.
TEST(CaptureRecorder, FolderThatCannotBeWrittenGivesAClearMessage) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A regular file where the folder should be: no folder can be made there, even as root.
    QFile blocker(dir.filePath("captures"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    // The first folder is the file itself; the second cannot exist because its parent is a file.
    for (const QString& folder : {blocker.fileName(), blocker.fileName() + "/inside"}) {
        CaptureRecorder recorder(folder);
        QString error;
        EXPECT_FALSE(recorder.Start(Utc("2024-05-17T12:00:00.000"), error));
        EXPECT_TRUE(error.contains(QDir::toNativeSeparators(folder))) << error.toStdString();
        EXPECT_TRUE(error.startsWith("Cannot create")) << error.toStdString();
        EXPECT_TRUE(recorder.CurrentPath().isEmpty());
    }
}

}  // namespace
}  // namespace keldar::testing
