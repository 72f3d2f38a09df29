// SPDX-License-Identifier: GPL-3.0-or-later
// The "TLM File" menu: both commands write exactly what keldar-decode writes for the files of
// the last Open command, through the save dialog, and say so when they cannot.
#include <sys/stat.h>

#include <QTest>

#include "decoder_output.h"
#include "window_fixture.h"

using namespace keldar;
using namespace keldar::testing;

namespace {

// Reads the whole file, or gives an empty array when it cannot be opened, so a target that was
// never written fails the comparison with any non-empty expected output.
QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// Each slot builds its own Workspace, so the recorded dialog requests, messages and files start
// empty and no test sees another's.
class TlmFileTest : public QObject {
    Q_OBJECT
private slots:
    void writesWhatTheDecoderWrites_data();
    void writesWhatTheDecoderWrites();
    void cancelWritesNothing();
    void failureTellsPathAndReason_data();
    void failureTellsPathAndReason();
    void pipeAmongTheCapturesIsReportedNotWaitedFor();
};

// Each row names the menu action's object, the keldar-decode option whose output the file must
// match, and the suffix the save dialog should propose.
void TlmFileTest::writesWhatTheDecoderWrites_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("selector");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("Write CSV File") << "writeCsvAction"
                                    << "--csv"
                                    << "csv";
    QTest::newRow("Write TLM File") << "writeTlmAction"
                                    << "--json"
                                    << "jsonl";
}

// Opens a.kss (a timestamp and beacons 100 and 101) and b.v2.kss (beacons 200 to 202) together,
// then writes over a file that already holds three bytes.
void TlmFileTest::writesWhatTheDecoderWrites() {
    QFETCH(QString, action);
    QFETCH(QString, selector);
    QFETCH(QString, suffix);
    Workspace workspace;
    const QString a = workspace.Write("a.kss", Pass(2, 100, "2024-05-17 12:34:56.789 UTC"));
    const QString b = workspace.Write("b.v2.kss", Pass(3, 200, ""));
    MainWindow window(workspace.Services());
    const WindowControls ui(window);
    workspace.dialog.Choose(workspace.Selection({"a.kss", "b.v2.kss"}));
    ui.open->trigger();
    QVERIFY(PassEnds(window));
    // An existing file at the chosen path is replaced.
    const QString target = workspace.Write("out." + suffix, Bytes{'o', 'l', 'd'});
    workspace.dialog.savePaths = {target};
    Find<QAction>(window, action)->trigger();

    QCOMPARE(workspace.dialog.saveRequests.size(), 1);
    const toolkit::SaveDialogRequest& request = workspace.dialog.saveRequests[0];
    // The proposal is named after the last capture opened, with only its final suffix replaced:
    // b.v2.kss becomes b.v2.csv or b.v2.jsonl in the same directory.
    QCOMPARE(request.proposedPath, workspace.directory.filePath("b.v2." + suffix));
    QCOMPARE(request.defaultSuffix, suffix);
    QVERIFY(request.filter.contains("*." + suffix));
    const QByteArray expected = DecoderOutput(selector.toStdString(), {a, b});
    // Five beacons across both captures give five lines in either format, and the header makes the
    // CSV six.
    QCOMPARE(expected.count('\n'), selector == "--csv" ? 6 : 5);  // the CSV has a header
    QCOMPARE(Contents(target), expected);
    // Success raises no message box and only reports the saved path on the status line; the three
    // files listed afterwards are the two captures and the target.
    QVERIFY(workspace.messages.shown.isEmpty());
    QCOMPARE(ui.statusLine->text(), target + " saved");
    // Nothing but the written file is left behind.
    QCOMPARE(QDir(workspace.directory.path()).entryList(QDir::Files).size(), 3);
}

// With no prepared save paths ShowSave returns its default result, so each command asks once, is
// cancelled, and must leave files, messages and status as they were.
void TlmFileTest::cancelWritesNothing() {
    Workspace workspace;
    workspace.dialog.Choose(workspace.Write("a.kss", Pass(2, 100, "")));
    MainWindow window(workspace.Services());
    const WindowControls ui(window);
    ui.open->trigger();
    QVERIFY(PassEnds(window));
    const QString status = ui.statusLine->text();
    ui.writeCsv->trigger();
    ui.writeTlm->trigger();
    QCOMPARE(workspace.dialog.saveRequests.size(), 2);
    QCOMPARE(QDir(workspace.directory.path()).entryList(QDir::Files), QStringList{"a.kss"});
    QVERIFY(workspace.messages.shown.isEmpty());
    QCOMPARE(ui.statusLine->text(), status);
}

// Each row names a target relative to the workspace and a piece of text the message must hold
// after the path.
void TlmFileTest::failureTellsPathAndReason_data() {
    QTest::addColumn<QString>("name");  // in the workspace
    QTest::addColumn<QString>("reason");
    QTest::newRow("the capture itself") << "a.kss"
                                        << "is one of the captures";
    QTest::newRow("no such directory") << "missing/out.csv"
                                       << "/missing";
    // Nobody reads it: opening it for writing would wait for ever.
    QTest::newRow("a pipe") << "out.fifo"
                            << "not a regular file";
}

void TlmFileTest::failureTellsPathAndReason() {
    QFETCH(QString, name);
    QFETCH(QString, reason);
    Workspace workspace;
    // The capture's bytes are built again in memory to prove that choosing a.kss itself as the
    // target leaves it untouched.
    const QByteArray capture = [] {
        const Bytes bytes = Pass(2, 100, "");
        return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                          static_cast<qsizetype>(bytes.size()));
    }();
    const QString a = workspace.Write("a.kss", Pass(2, 100, ""));
    MainWindow window(workspace.Services());
    const WindowControls ui(window);
    // Opens directly rather than through the open dialog, so the only dialog answer prepared is
    // the save path.
    window.OpenCaptures({a});
    QVERIFY(PassEnds(window));
    const QString status = ui.statusLine->text();
    const QString path = workspace.directory.filePath(name);
    if (name.endsWith(".fifo")) {
        // Creates a named pipe readable and writable by its owner; mkfifo returns 0 on success.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }
    workspace.dialog.savePaths = {path};
    ui.writeCsv->trigger();

    QCOMPARE(workspace.messages.shown.size(), 1);
    const QString message = workspace.messages.shown[0];
    QVERIFY2(message.startsWith(path + "\n"), qPrintable(message));
    // The reason is looked for only after the path, so a path that happens to contain it cannot
    // satisfy the check.
    QVERIFY2(message.mid(path.size()).contains(reason), qPrintable(message));
    QCOMPARE(Contents(a), capture);
    // QDir::Files without QDir::System leaves pipes out of the listing, so a single name means no
    // output file was created in any row.
    QCOMPARE(QDir(workspace.directory.path()).entryList(QDir::Files), QStringList{"a.kss"});
    QCOMPARE(ui.statusLine->text(), status);
}

// A pipe opened alongside a capture yields no beacons; writing the CSV reports it in one message
// yet still writes what a.kss alone decodes to.
void TlmFileTest::pipeAmongTheCapturesIsReportedNotWaitedFor() {
    Workspace workspace;
    const QString a = workspace.Write("a.kss", Pass(2, 100, ""));
    const QString fifo = workspace.directory.filePath("modem.fifo");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    MainWindow window(workspace.Services());
    const WindowControls ui(window);
    window.OpenCaptures({a, fifo});  // no writer: reading it would wait for ever
    QVERIFY(PassEnds(window));
    QCOMPARE(window.State().BeaconCount, 2);
    const QString target = workspace.directory.filePath("out.csv");
    workspace.dialog.savePaths = {target};
    ui.writeCsv->trigger();

    QCOMPARE(workspace.messages.shown.size(), 1);
    QVERIFY2(workspace.messages.shown[0].contains(fifo + ": not a regular file"),
             qPrintable(workspace.messages.shown[0]));
    QCOMPARE(Contents(target), DecoderOutput("--csv", {a}));
}

QTEST_MAIN(TlmFileTest)
#include "tlm_file_test.moc"
