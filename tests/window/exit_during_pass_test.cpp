// File > Exit in the middle of a decode pass, even inside a long record, ends the program at once:
// the pass stops without its closing steps, the windows close and the event loop returns. Ending is
// final for the process, so this test has a program of its own, built twice: ending by File >
// Exit, and (KELDAR_END_BY_CLOSING) by the window's close box.
#include <QAction>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "services.h"
#include "window_fixture.h"

using namespace keldar;
using namespace keldar::testing;

class ExitDuringPassTest : public QObject {
    Q_OBJECT
private slots:
    void exitAbandonsThePassAndEndsTheLoop();
};

void ExitDuringPassTest::exitAbandonsThePassAndEndsTheLoop() {
    Workspace workspace;
    // Three beacons, then a record of 8 MB without a FEND: the pass's first look at the clock
    // comes inside that record.
    Bytes longRecord = Pass(3, 100, "");
    longRecord.push_back(0xC0);
    longRecord.resize(longRecord.size() + (8 << 20), 0x11);
    Append(longRecord, Pass(200, 200, ""));
    const QString first = workspace.Write("a.kss", longRecord);
    const QString second = workspace.Write("b.kss", Pass(5, 500, ""));
    workspace.dialog.Choose(workspace.Selection({"a.kss", "b.kss"}));
    MainWindow window(workspace.Services());
    const WindowControls ui(window);
#ifdef KELDAR_END_BY_CLOSING
    toolkit::EndWhenLastWindowCloses();
#endif
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    int storedAtExit = -1;
    bool handlerAfterExit = false;
    QTimer::singleShot(0, &window, [&] {
        QMetaObject::invokeMethod(
            &window,
            [&] {
                // Runs from the pass's first event pump, inside the long record.
                storedAtExit = window.State().BeaconCount;
#ifdef KELDAR_END_BY_CLOSING
                window.close();
#else
                ui.exit->trigger();
#endif
                QMetaObject::invokeMethod(
                    &window, [&] { handlerAfterExit = true; }, Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
        ui.open->trigger();
    });
    const int status = QCoreApplication::exec();

    QCOMPARE(status, 0);
    QVERIFY(toolkit::Ending());
    QCOMPARE(storedAtExit, 3);
    QCOMPARE(window.State().BeaconCount, 3);  // nothing decoded after Exit
    QCOMPARE(window.CurrentFile(), first);    // the second file was never started
    QVERIFY(ui.counter->text().isEmpty());    // no closing steps
    QVERIFY(!window.isVisible());
    QVERIFY(!toolkit::PumpEvents());
    QVERIFY(!handlerAfterExit);
}

QTEST_MAIN(ExitDuringPassTest)
#include "exit_during_pass_test.moc"
