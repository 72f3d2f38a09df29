// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include "sids_spool.h"
#include "sids_submission.h"

using keldar::SidsSpool;
using keldar::SidsSubmission;
using AddResult = keldar::SidsSpool::AddResult;

namespace {

SidsSubmission Frame(const char* time, const QByteArray& bytes) {
    keldar::SharingSettings settings;
    settings.callsign = QStringLiteral("DL1ABC");
    settings.latitude = 52.5;
    settings.longitude = 13.4;
    settings.noradId = QStringLiteral("99999");
    return keldar::MakeSubmission(
        settings, bytes, QDateTime::fromString(QString::fromLatin1(time), Qt::ISODateWithMs));
}

QStringList FilesIn(const QString& directory) {
    return QDir(directory).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

bool WriteFile(const QString& path, const QByteArray& contents) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

}  // namespace

class SidsSpoolTest : public QObject {
    Q_OBJECT

private slots:
    void entryHoldsTheRequestBodyAndIsAddedOnce();
    void entryNameComesFromFrameAndTime();
    void waitingIsOldestFirstAcrossRestarts();
    void sentEntryIsNeverQueuedAgain();
    void entrySentBeforeACrashIsRemovedAtStart();
    void refusedEntryIsKeptWithItsAnswer();
    void onlyOneProgramUsesASpool();
    void lockOfAProgramThatCrashedIsTakenOver();
    void folderThatCannotBeCreated();

private:
    QTemporaryDir m_root;
    QString Folder(const char* name) const { return m_root.filePath(QLatin1String(name)); }
};

void SidsSpoolTest::entryHoldsTheRequestBodyAndIsAddedOnce() {
    SidsSpool spool(Folder("body"));
    QString error;
    QVERIFY2(spool.Open(&error), qPrintable(error));
    const SidsSubmission frame = Frame("2024-05-17T12:34:56.789Z", QByteArray::fromHex("C0DB01"));
    QCOMPARE(spool.Add(frame, &error), AddResult::Added);
    QCOMPARE(spool.Add(frame, &error), AddResult::AlreadyWaiting);

    const QString name = SidsSpool::EntryName(frame);
    QCOMPARE(spool.Waiting(), QList<QString>{name});
    QCOMPARE(spool.ReadBody(name, &error).value_or(QByteArray()),
             keldar::FormEncode(keldar::SubmissionFields(frame)));
    // One file per frame and nothing left of its temporary file.
    QCOMPARE(FilesIn(spool.directory()),
             (QStringList{name, QStringLiteral("lock"), QStringLiteral("sent")}));
}

void SidsSpoolTest::entryNameComesFromFrameAndTime() {
    const auto a = SidsSpool::EntryName(Frame("2024-05-17T12:34:56.789Z", "\x01\x02"));
    QVERIFY2(a.startsWith(QLatin1String("20240517T123456789Z-")) && a.endsWith(".sids"),
             qPrintable(a));
    QCOMPARE(SidsSpool::EntryName(Frame("2024-05-17T12:34:56.789Z", "\x01\x02")), a);
    QVERIFY(SidsSpool::EntryName(Frame("2024-05-17T12:34:56.789Z", "\x01\x03")) != a);
    QVERIFY(SidsSpool::EntryName(Frame("2024-05-17T12:34:56.790Z", "\x01\x02")) != a);
}

void SidsSpoolTest::waitingIsOldestFirstAcrossRestarts() {
    const QString folder = Folder("order");
    const char* times[] = {"2024-05-17T12:00:02.000Z", "2024-05-17T11:59:59.999Z",
                           "2024-05-17T12:00:01.000Z"};
    QString error;
    {
        SidsSpool spool(folder);
        QVERIFY2(spool.Open(&error), qPrintable(error));
        for (const char* time : times) {
            QCOMPARE(spool.Add(Frame(time, "frame"), &error), AddResult::Added);
        }
    }
    SidsSpool reopened(folder);
    QVERIFY2(reopened.Open(&error), qPrintable(error));
    QCOMPARE(reopened.Waiting(), (QList<QString>{SidsSpool::EntryName(Frame(times[1], "frame")),
                                                 SidsSpool::EntryName(Frame(times[2], "frame")),
                                                 SidsSpool::EntryName(Frame(times[0], "frame"))}));
}

void SidsSpoolTest::sentEntryIsNeverQueuedAgain() {
    const QString folder = Folder("sent");
    const SidsSubmission frame = Frame("2024-05-17T12:34:56.789Z", "sent once");
    QString error;
    {
        SidsSpool spool(folder);
        QVERIFY2(spool.Open(&error), qPrintable(error));
        QCOMPARE(spool.Add(frame, &error), AddResult::Added);
        QVERIFY2(spool.MarkSent(SidsSpool::EntryName(frame), &error), qPrintable(error));
        QCOMPARE(spool.waitingCount(), 0);
        QCOMPARE(spool.Add(frame, &error), AddResult::AlreadySent);
    }
    // A line of the record cut short by a crash spoils neither the names before nor after it.
    {
        QFile record(folder + QStringLiteral("/sent"));
        QVERIFY(record.open(QIODevice::Append));
        record.write("20240517T1234");
    }
    const SidsSubmission later = Frame("2024-05-17T12:35:00.000Z", "later");
    {
        SidsSpool spool(folder);
        QVERIFY2(spool.Open(&error), qPrintable(error));
        QCOMPARE(spool.Add(frame, &error), AddResult::AlreadySent);
        QCOMPARE(spool.Add(later, &error), AddResult::Added);
        QVERIFY2(spool.MarkSent(SidsSpool::EntryName(later), &error), qPrintable(error));
    }
    SidsSpool spool(folder);
    QVERIFY2(spool.Open(&error), qPrintable(error));
    QCOMPARE(spool.sentCount(), 2);
    QCOMPARE(spool.Add(later, &error), AddResult::AlreadySent);
    QCOMPARE(spool.Add(frame, &error), AddResult::AlreadySent);
}

void SidsSpoolTest::entrySentBeforeACrashIsRemovedAtStart() {
    const QString folder = Folder("crash");
    const SidsSubmission frame = Frame("2024-05-17T12:34:56.789Z", "crash");
    const QString name = SidsSpool::EntryName(frame);
    QVERIFY(QDir().mkpath(folder));
    // Recorded as sent, but still on disk; and a temporary file a crash left behind.
    QVERIFY(WriteFile(folder + QStringLiteral("/sent"), name.toLatin1() + '\n'));
    QVERIFY(WriteFile(folder + QLatin1Char('/') + name, "body"));
    QVERIFY(WriteFile(folder + QStringLiteral("/.incoming-abc123"), "half a bo"));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/refused")));
    QVERIFY(WriteFile(folder + QStringLiteral("/refused/.incoming-def456"), "half an answ"));
    QVERIFY(WriteFile(folder + QStringLiteral("/notes.txt"), "the user's own file"));

    SidsSpool spool(folder);
    QString error;
    QVERIFY2(spool.Open(&error), qPrintable(error));
    QCOMPARE(spool.waitingCount(), 0);
    QCOMPARE(FilesIn(folder), (QStringList{QStringLiteral("lock"), QStringLiteral("notes.txt"),
                                           QStringLiteral("sent")}));
    QCOMPARE(FilesIn(folder + QStringLiteral("/refused")), QStringList());
}

void SidsSpoolTest::refusedEntryIsKeptWithItsAnswer() {
    const QString folder = Folder("refused");
    const SidsSubmission frame = Frame("2024-05-17T12:34:56.789Z", "refused");
    const QString name = SidsSpool::EntryName(frame);
    QString error;
    {
        SidsSpool spool(folder);
        QVERIFY2(spool.Open(&error), qPrintable(error));
        QCOMPARE(spool.Add(frame, &error), AddResult::Added);
        QVERIFY2(spool.SetAside(name, QStringLiteral("400 Bad Request\nbad frame"), &error),
                 qPrintable(error));
        QCOMPARE(spool.waitingCount(), 0);
    }
    SidsSpool spool(folder);
    QVERIFY2(spool.Open(&error), qPrintable(error));
    QCOMPARE(spool.waitingCount(), 0);
    QCOMPARE(spool.Add(frame, &error), AddResult::AlreadyRefused);
    const auto refused = spool.Refused();
    QCOMPARE(refused.size(), 1);
    QCOMPARE(refused[0].name, name);
    QCOMPARE(refused[0].answer, QStringLiteral("400 Bad Request\nbad frame"));
    // The frame itself is kept, not only the answer.
    QFile kept(folder + QStringLiteral("/refused/") + name);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), keldar::FormEncode(keldar::SubmissionFields(frame)));
}

void SidsSpoolTest::onlyOneProgramUsesASpool() {
    const QString folder = Folder("locked");
    SidsSpool first(folder);
    QString error;
    QVERIFY2(first.Open(&error), qPrintable(error));
    SidsSpool second(folder);
    QVERIFY(!second.Open(&error));
    QVERIFY2(error.contains(QLatin1String("in use by another program")), qPrintable(error));
}

void SidsSpoolTest::lockOfAProgramThatCrashedIsTakenOver() {
    const QString folder = Folder("crashed");
    QVERIFY(QDir().mkpath(folder));
    // The lock a program leaves when it is killed: its process id, name and host.
    QProcess gone;
    gone.start(QStringLiteral("true"));
    QVERIFY(gone.waitForStarted(5000));
    const qint64 pid = gone.processId();
    QVERIFY(gone.waitForFinished(5000));
    QVERIFY(WriteFile(folder + QStringLiteral("/lock"),
                      QByteArray::number(pid) + "\nkeldar-receive\n" +
                          QSysInfo::machineHostName().toUtf8() + '\n'));
    SidsSpool spool(folder);
    QString error;
    QVERIFY2(spool.Open(&error), qPrintable(error));
}

void SidsSpoolTest::folderThatCannotBeCreated() {
    const QString file = Folder("a-file");
    QVERIFY(WriteFile(file, "not a folder"));
    SidsSpool spool(file + QStringLiteral("/spool"));
    QString error;
    QVERIFY(!spool.Open(&error));
    QVERIFY2(error.startsWith(QLatin1String("cannot create the spool folder")), qPrintable(error));
}

QTEST_GUILESS_MAIN(SidsSpoolTest)
#include "sids_spool_test.moc"
