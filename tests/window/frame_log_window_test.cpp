// SPDX-License-Identifier: GPL-3.0-or-later
// File > Frame Log...: the frame log and the beacon log of what the window opened, as
// keldar-decode --frame-log / --beacon-log write them, the newest lines only, kept up to date
// while shown, copied and saved.
#include <sys/stat.h>

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "decoder_output.h"
#include "log_history.h"
#include "window_fixture.h"

using namespace keldar;
using namespace keldar::testing;

namespace {

// What keldar-decode writes with `selector` for these captures, as text.
QString DecoderText(const char* selector, const QStringList& captures) {
    return QString::fromUtf8(DecoderOutput(selector, captures));
}

QString Shown(const MainWindow& window, const char* view) {
    return Find<QPlainTextEdit>(window, view)->toPlainText();
}

// A capture with a timestamp, beacons and records whose addresses hold control codes.
Bytes MixedCapture(std::uint16_t first) {
    Bytes capture = Pass(3, first, "2024-05-17 12:34:56.789 UTC");
    Append(capture, KissRecord(Bytes{0x00, 0x0A, 0x0D, 0x41, 0xE9}));
    Append(capture, Pass(2, static_cast<std::uint16_t>(first + 3), ""));
    return capture;
}

}  // namespace

class FrameLogWindowTest : public QObject {
    Q_OBJECT
private slots:
    void showsTheLogsAsTheDecoderWritesThem();
    void keepsTheNewestLines();
    void followsWhatIsOpenedWhileShown();
    void copiesAndSavesTheShownLog();
};

void FrameLogWindowTest::showsTheLogsAsTheDecoderWritesThem() {
    Workspace workspace;
    const QString a = workspace.Write("a.kss", MixedCapture(100));
    const QString b = workspace.Write("b.kss", MixedCapture(200));
    MainWindow window(workspace.Services());
    window.OpenCaptures({a});
    QVERIFY(PassEnds(window));
    window.OpenCaptures({b});
    QVERIFY(PassEnds(window));
    Find<QAction>(window, "frameLogAction")->trigger();

    // Since the start: both Open commands.
    QCOMPARE(Shown(window, "frameLogText"), DecoderText("--frame-log", {a, b}));
    QCOMPARE(Shown(window, "beaconLogText"), DecoderText("--beacon-log", {a, b}));
    QVERIFY(Find<QWidget>(window, "logTabs")->window()->isVisible());
}

void FrameLogWindowTest::keepsTheNewestLines() {
    Workspace workspace;
    // Records of 1 to 50 bytes by turns, so each line tells its place.
    Bytes capture;
    const int records = static_cast<int>(LogHistory::kLinesKept) + 7;
    for (int i = 0; i < records; ++i) {
        Append(capture, KissRecord(Bytes(static_cast<std::size_t>(1 + i % 50), 0x41)));
    }
    const QString path = workspace.Write("many.kss", capture);
    MainWindow window(workspace.Services());
    window.OpenCaptures({path});
    QVERIFY(PassEnds(window));
    Find<QAction>(window, "frameLogAction")->trigger();

    const QStringList all = DecoderText("--frame-log", {path}).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(all.size(), records);
    const QStringList shown = Shown(window, "frameLogText").split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(shown, all.mid(7));
}

void FrameLogWindowTest::followsWhatIsOpenedWhileShown() {
    Workspace workspace;
    const QString a = workspace.Write("a.kss", MixedCapture(100));
    MainWindow window(workspace.Services());
    Find<QAction>(window, "frameLogAction")->trigger();
    QCOMPARE(Shown(window, "frameLogText"), QString());  // nothing opened yet

    window.OpenCaptures({a});
    QVERIFY(PassEnds(window));
    QTRY_COMPARE(Shown(window, "frameLogText"), DecoderText("--frame-log", {a}));
}

void FrameLogWindowTest::copiesAndSavesTheShownLog() {
    Workspace workspace;
    const QString a = workspace.Write("a.kss", MixedCapture(100));
    MainWindow window(workspace.Services());
    window.OpenCaptures({a});
    QVERIFY(PassEnds(window));
    Find<QAction>(window, "frameLogAction")->trigger();
    auto* tabs = Find<QTabWidget>(window, "logTabs");
    auto* copy = Find<QPushButton>(window, "copyButton");
    auto* save = Find<QPushButton>(window, "saveButton");

    QTest::mouseClick(copy, Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), DecoderText("--frame-log", {a}));

    // The beacon log, saved over an existing file.
    tabs->setCurrentWidget(Find<QWidget>(window, "beaconLogText"));
    const QString saved = workspace.Write("beacons.txt", Bytes{0x58});
    workspace.dialog.savePaths = {saved};
    QTest::mouseClick(save, Qt::LeftButton);
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), DecoderText("--beacon-log", {a}));
    QCOMPARE(workspace.dialog.saveRequests.back().defaultSuffix, "txt");
    QVERIFY(workspace.messages.shown.isEmpty());

    // A pipe is refused at once rather than waited on, and nothing is left beside it.
    const QString fifo = workspace.directory.filePath("log.fifo");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    workspace.dialog.savePaths = {fifo};
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(workspace.messages.shown.size(), 1);
    QVERIFY2(workspace.messages.shown[0].startsWith(fifo + "\ncould not be written"),
             qPrintable(workspace.messages.shown[0]));
    QCOMPARE(QDir(workspace.directory.path()).entryList(QDir::Files | QDir::System).size(), 3);
}

QTEST_MAIN(FrameLogWindowTest)
#include "frame_log_window_test.moc"
