// SPDX-License-Identifier: GPL-3.0-or-later
// File > Receive from Modem... against a local KISS server: the live display, the status
// line, the refusals between Open and receiving, and the dialog's remembered settings.

#include <QComboBox>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QSettings>
#include <QSpinBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

#include "live_receiver.h"
#include "local_modem.h"
#include "receive_dialog.h"
#include "window_fixture.h"

namespace keldar::testing {
namespace {

QStringList Captures(const QString& folder) {
    return QDir(folder).entryList({"keldar-*.kss"}, QDir::Files);
}

// A window that receives from a local modem into a capture folder of its workspace.
struct Station {
    explicit Station(const QString& folderName = "captures")
        : folder(workspace.directory.filePath(folderName)),
          window(workspace.ReceivingServices({"127.0.0.1", modem.Port(), folder})),
          ui(window) {}

    // File > Receive from Modem..., until the status line says it is receiving.
    bool Receive() {
        Find<QAction>(window, "receiveAction")->trigger();
        return WaitFor([this] { return ui.statusLine->text().startsWith("Receiving from"); });
    }

    Workspace workspace;
    Modem modem;
    QString folder;
    MainWindow window;
    WindowControls ui;
};

}  // namespace

class ReceiveWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The remembered settings go to a folder of the test's own.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    }
    void beaconsArriveLiveAndTheGridFollowsTheNewest();
    void openAndReceivingRefuseEachOther();
    void statusLineTellsConnectingAndLost();
    void captureFolderThatCannotBeWrittenIsReported();
    void fullTableStartsANewCount();
    void receptionStartsEmptyAndSaysWhenNothingCame();
    void endingWhileReceivingAsksFirst();
    void statusLineKeepsTheStateAndShortensThePath();
    void dialogOffersPresetsAndRemembersTheSettings();

private:
    QTemporaryDir m_settingsDir;
};

void ReceiveWindowTest::beaconsArriveLiveAndTheGridFollowsTheNewest() {
    Workspace workspace;
    Modem modem;
    const QString folder = workspace.directory.filePath("captures");
    MainWindow window(workspace.ReceivingServices({"127.0.0.1", modem.Port(), folder}));
    const WindowControls ui(window);
    auto* receive = Find<QAction>(window, "receiveAction");
    auto* stop = Find<QAction>(window, "stopReceivingAction");
    QVERIFY(!stop->isEnabled());

    receive->trigger();
    QVERIFY(window.Receiving());
    QVERIFY(!receive->isEnabled());
    QVERIFY(stop->isEnabled());
    QVERIFY(WaitFor([&] { return modem.Connected(); }));
    QVERIFY(WaitFor([&] { return ui.statusLine->text().startsWith("Receiving from"); }));
    const QStringList captures = Captures(folder);
    QCOMPARE(captures.size(), 1);
    const QString path = QDir::toNativeSeparators(QDir(folder).filePath(captures[0]));
    const QString address = QString("127.0.0.1:%1").arg(modem.Port());
    // The whole text: the line itself shortens the folders of a long path.
    QCOMPARE(ui.statusLine->WholeText(),
             QString("Receiving from %1 - 0 beacons - %2").arg(address, path));

    modem.Send(Pass(3, 100, "2024-05-17 12:00:01.000 UTC"));
    QVERIFY(WaitFor([&] { return ui.counter->text() == "#3 / 3"; }));
    QCOMPARE(ui.scrollBar->Max(), 3);
    QCOMPARE(ui.scrollBar->Value(), 3);
    QCOMPARE(ui.ValueBox(1)->text(), QString("102"));
    QCOMPARE(ui.statusLine->WholeText(),
             QString("Receiving from %1 - 3 beacons - %2").arg(address, path));
    QCOMPARE(window.SelectedParameter(), 1);
    QVERIFY(WaitFor([&] { return ui.chart->RowCount() == 3; }));
    QCOMPARE(ui.chart->CellValue(3), 102.0);

    // Scrolled away from the newest: the grid stays, the counter and the maximum follow.
    ui.scrollBar->SetValue(1);
    QCOMPARE(ui.ValueBox(1)->text(), QString("100"));
    modem.Send(Beacon(103));
    QVERIFY(WaitFor([&] { return ui.counter->text() == "#1 / 4"; }));
    QCOMPARE(ui.scrollBar->Max(), 4);
    QCOMPARE(ui.ValueBox(1)->text(), QString("100"));
    QVERIFY(WaitFor([&] { return ui.chart->RowCount() == 4; }));

    // Back at the newest: it follows again.
    ui.scrollBar->SetValue(4);
    modem.Send(Beacon(104));
    QVERIFY(WaitFor([&] { return ui.counter->text() == "#5 / 5"; }));
    QCOMPARE(ui.ValueBox(1)->text(), QString("104"));

    stop->trigger();
    QVERIFY(!window.Receiving());
    QVERIFY(receive->isEnabled());
    QVERIFY(!stop->isEnabled());
    // The capture is the reception's file, for the TLM File exports.
    QCOMPARE(window.FileQueue(), QStringList{path});
    QVERIFY(ui.writeCsv->isEnabled());
    // The capture holds everything, and opens as any capture does.
    workspace.dialog.Choose(QDir::fromNativeSeparators(path));
    ui.open->trigger();
    QVERIFY(PassEnds(window));
    QCOMPARE(window.State().BeaconCount, 5);
    QCOMPARE(window.Logs().BeaconLines(), 10u);  // received, then opened
}

void ReceiveWindowTest::openAndReceivingRefuseEachOther() {
    Workspace workspace;
    Modem modem;
    MainWindow window(workspace.ReceivingServices(
        {"127.0.0.1", modem.Port(), workspace.directory.filePath("captures")}));
    const WindowControls ui(window);
    auto* receive = Find<QAction>(window, "receiveAction");

    receive->trigger();
    QVERIFY(window.Receiving());
    workspace.dialog.Choose(workspace.Write("a.kss", Pass(2, 1, "")));
    ui.open->trigger();
    QVERIFY(PassEnds(window));
    QCOMPARE(workspace.messages.shown.size(), 1);
    QVERIFY(workspace.messages.shown[0].contains("Stop Receiving"));
    QVERIFY(workspace.dialog.requests.isEmpty());  // the dialog never opened
    window.OpenCaptures({workspace.directory.filePath("a.kss")});
    QVERIFY(PassEnds(window));
    QCOMPARE(workspace.messages.shown.size(), 2);
    QCOMPARE(window.State().BeaconCount, 0);
    Find<QAction>(window, "stopReceivingAction")->trigger();
    workspace.dialog.answers.clear();

    // Receiving asked for in the middle of a pass is refused too.
    workspace.dialog.Choose(workspace.Write("b.kss", Pass(50, 1, "")));
    QTimer::singleShot(0, &window, [&] { receive->trigger(); });
    ui.open->trigger();
    QVERIFY(PassEnds(window));
    QCOMPARE(window.State().BeaconCount, 50);
    QVERIFY(!window.Receiving());
    QCOMPARE(workspace.messages.shown.size(), 3);
    QVERIFY(workspace.messages.shown[2].contains("being opened"));
}

void ReceiveWindowTest::statusLineTellsConnectingAndLost() {
    quint16 port = 0;
    {
        Modem gone;
        port = gone.Port();
    }
    Workspace workspace;
    MainWindow window(
        workspace.ReceivingServices({"127.0.0.1", port, workspace.directory.filePath("c")}));
    const WindowControls ui(window);
    QStringList texts;
    QObject::connect(ui.statusLine, &QLineEdit::textChanged,
                     [&](const QString& text) { texts.append(text); });
    Find<QAction>(window, "receiveAction")->trigger();
    // No connection was ever made: nothing was lost.
    const QString cannot = QString("Cannot connect to 127.0.0.1:%1 (").arg(port);
    QVERIFY2(WaitFor([&] { return ui.statusLine->text().startsWith(cannot); }),
             qPrintable(ui.statusLine->text()));
    QVERIFY(texts.contains(QString("Connecting to 127.0.0.1:%1").arg(port)));
    QVERIFY2(ui.statusLine->text().endsWith("), retrying in 1 s"),
             qPrintable(ui.statusLine->text()));
    Find<QAction>(window, "stopReceivingAction")->trigger();
    // Nothing received: no capture is kept, and no export will look for one.
    QVERIFY(Captures(workspace.directory.filePath("c")).isEmpty());
    QVERIFY(window.FileQueue().isEmpty());
}

void ReceiveWindowTest::captureFolderThatCannotBeWrittenIsReported() {
    Workspace workspace;
    const QString blocker = workspace.Write("not-a-folder", {});
    MainWindow window(workspace.ReceivingServices({"127.0.0.1", 8001, blocker}));
    Find<QAction>(window, "receiveAction")->trigger();
    QVERIFY(!window.Receiving());
    QCOMPARE(workspace.messages.shown.size(), 1);
    QVERIFY2(workspace.messages.shown[0].startsWith("Cannot create"),
             qPrintable(workspace.messages.shown[0]));
}

void ReceiveWindowTest::receptionStartsEmptyAndSaysWhenNothingCame() {
    Station station;
    const WindowControls& ui = station.ui;
    station.window.OpenCaptures(
        {station.workspace.Write("a.kss", Pass(2, 100, "2024-05-17 12:34:56.789 UTC"))});
    QVERIFY(PassEnds(station.window));
    QCOMPARE(ui.ValueBox(1)->text(), QString("100"));

    // Nothing received yet: no value of the capture before is shown beside "#1 / 0".
    QVERIFY(station.Receive());
    QCOMPARE(ui.counter->text(), QString("#1 / 0"));
    for (int k = 1; k <= 27; ++k) {
        QVERIFY2(ui.ValueBox(k)->text().isEmpty(), qPrintable(QString::number(k)));
    }
    QCOMPARE(ui.timestamp->text(), QString());

    // The empty capture is removed at Stop: the status line names none.
    Find<QAction>(station.window, "stopReceivingAction")->trigger();
    QVERIFY(Captures(station.folder).isEmpty());
    QCOMPARE(ui.statusLine->text(),
             QString("Stopped receiving from 127.0.0.1:%1 - nothing was received")
                 .arg(station.modem.Port()));
}

void ReceiveWindowTest::endingWhileReceivingAsksFirst() {
    Station station;
    MainWindow& window = station.window;
    RecordingMessages& messages = station.workspace.messages;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(station.Receive());
    station.modem.Send(Pass(1, 100, ""));
    QVERIFY(WaitFor([&] { return window.State().BeaconCount == 1; }));
    const QString question =
        QString("Receiving from 127.0.0.1:%1. Stop and exit?").arg(station.modem.Port());

    // No: nothing ends, the reception goes on.
    messages.answers = {false, false};
    station.ui.exit->trigger();
    QVERIFY(!window.close());
    QCOMPARE(messages.asked, (QStringList{question, question}));
    QVERIFY(window.Receiving());
    QVERIFY(window.isVisible());

    // Yes: the reception stops with its capture complete, and the window closes.
    messages.answers = {true};
    QVERIFY(window.close());
    QCOMPARE(messages.asked.size(), 3);
    QVERIFY(!window.Receiving());
    const QStringList captures = Captures(station.folder);
    QCOMPARE(captures.size(), 1);
    QVERIFY(QFileInfo(QDir(station.folder).filePath(captures[0])).size() > 271);
}

void ReceiveWindowTest::statusLineKeepsTheStateAndShortensThePath() {
    // Folders long enough to overrun the line.
    Station station(QString("a-rather-long-folder-name/").repeated(4) + "c");
    const StatusLine* line = station.ui.statusLine;
    station.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&station.window));
    QVERIFY(station.Receive());
    const QString text = line->text();
    const QString start =
        QString("Receiving from 127.0.0.1:%1 - 0 beacons - ").arg(station.modem.Port());
    QVERIFY2(text.startsWith(start) && text.contains(u'…'), qPrintable(text));
    QVERIFY(text.endsWith("/" + Captures(station.folder).value(0)));
    QVERIFY(line->fontMetrics().horizontalAdvance(text) <= line->contentsRect().width());
    // The line shows its start, not its end.
    QCOMPARE(line->cursorPosition(), 0);
    QVERIFY(line->inputMethodQuery(Qt::ImCursorRectangle).toRect().left() < 4);
    Find<QAction>(station.window, "stopReceivingAction")->trigger();
}

void ReceiveWindowTest::fullTableStartsANewCount() {
    Workspace workspace;
    Modem modem;
    const QString folder = workspace.directory.filePath("captures");
    MainWindow window(workspace.ReceivingServices({"127.0.0.1", modem.Port(), folder}));
    const WindowControls ui(window);
    // Tens of thousands of frames: each one handed to the system, not waited for on the disk.
    window.Receiver().SetSyncToDisk(false);
    Find<QAction>(window, "receiveAction")->trigger();
    QVERIFY(WaitFor([&] { return modem.Connected(); }));

    constexpr int kFull = BeaconTable::kCapacity;
    modem.Send(Pass(kFull + 2, 1, "2024-05-17 12:00:01.000 UTC"));
    // The first value of each beacon is its number.
    QVERIFY(WaitFor([&] { return ui.ValueBox(1)->text() == QString::number(kFull + 2); }, 120000));
    QCOMPARE(window.State().BeaconCount, 2);
    QCOMPARE(window.Logs().BeaconLines(), LogHistory::kLinesKept);  // the newest lines only
    QCOMPARE(ui.counter->text(), QString("#2 / 2"));
    QCOMPARE(ui.ValueBox(1)->text(), QString::number(kFull + 2));
    QVERIFY2(ui.statusLine->text().contains(" - 2 beacons - ") &&
                 ui.statusLine->text().endsWith("the table was full: counting again from 1"),
             qPrintable(ui.statusLine->text()));
    Find<QAction>(window, "stopReceivingAction")->trigger();
    // Every beacon is in the capture, each after a timestamp record: the modem's for the
    // first, the reception time (C0 09, 27 characters, C0) for the others.
    const QStringList captures = Captures(folder);
    QCOMPARE(captures.size(), 1);
    const auto sent = Pass(kFull + 2, 1, "2024-05-17 12:00:01.000 UTC").size();
    QCOMPARE(QFileInfo(QDir(folder).filePath(captures[0])).size(),
             static_cast<qint64>(sent + (kFull + 1) * 30));
}

void ReceiveWindowTest::dialogOffersPresetsAndRemembersTheSettings() {
    // Settings of their own: the other tests remembered theirs.
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    const ReceiveSettings defaults = ReceiveSettings::Load();
    QCOMPARE(defaults.host, QString("127.0.0.1"));
    QCOMPARE(defaults.port, quint16(8001));
    QVERIFY(defaults.captureFolder.endsWith("/keldar"));

    ReceiveDialog dialog(defaults);
    auto* preset = Find<QComboBox>(dialog, "presetBox");
    auto* host = Find<QLineEdit>(dialog, "hostBox");
    auto* port = Find<QSpinBox>(dialog, "portBox");
    QVERIFY(preset->currentText().startsWith("Dire Wolf"));
    const std::vector<std::pair<QString, int>> presets = {
        {"Dire Wolf (127.0.0.1:8001)", 8001},
        {"soundmodem / gr-satellites (127.0.0.1:8100)", 8100},
        {"QtSoundModem (127.0.0.1:8105)", 8105},
    };
    for (int i = 0; i < 3; ++i) {
        host->setText("elsewhere");
        dialog.ApplyPreset(i);
        QCOMPARE(preset->currentText(), presets[static_cast<std::size_t>(i)].first);
        QCOMPARE(host->text(), QString("127.0.0.1"));
        QCOMPARE(port->value(), presets[static_cast<std::size_t>(i)].second);
    }

    // The box names the preset the address matches as it is edited, else "Other".
    dialog.ApplyPreset(0);
    port->setValue(8002);
    QCOMPARE(preset->currentText(), QString("Other"));
    port->setValue(8100);
    QCOMPARE(preset->currentText(), presets[1].first);
    QTest::keyClick(host, Qt::Key_Backspace);
    QCOMPARE(preset->currentText(), QString("Other"));
    QTest::keyClicks(host, "1");
    QCOMPARE(preset->currentText(), presets[1].first);

    ReceiveSettings chosen{"192.168.1.20", 8100, "/srv/captures"};
    chosen.Save();
    const ReceiveSettings remembered = ReceiveSettings::Load();
    QCOMPARE(remembered.host, chosen.host);
    QCOMPARE(remembered.port, chosen.port);
    QCOMPARE(remembered.captureFolder, chosen.captureFolder);
    ReceiveDialog again(remembered);
    QCOMPARE(Find<QComboBox>(again, "presetBox")->currentText(), QString("Other"));
    QCOMPARE(again.Settings().captureFolder, chosen.captureFolder);
}

}  // namespace keldar::testing

QTEST_MAIN(keldar::testing::ReceiveWindowTest)
#include "receive_window_test.moc"
