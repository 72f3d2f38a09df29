// SPDX-License-Identifier: GPL-3.0-or-later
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
    // Three beacons, then a record of a tebibyte held as a hole and 200 beacons after it:
    // reading through the record would take the pass minutes, longer than the test may run,
    // so the test ends in time only when Exit stops the pass inside it.
    const QString first = WriteWithLongRecord(workspace, "a.kss", Pass(3, 100, ""), qint64{1} << 40,
                                              Pass(200, 200, ""));
    QVERIFY(!first.isEmpty());
    workspace.Write("b.kss", Pass(5, 500, ""));
    workspace.dialog.Choose(workspace.Selection({"a.kss", "b.kss"}));
    int storedAtExit = -1;
    bool handlerAfterExit = false;
    {
        MainWindow window(workspace.Services());
        const WindowControls ui(window);
#ifdef KELDAR_END_BY_CLOSING
        toolkit::EndWhenLastWindowCloses();
#endif
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The Frame Log window open beside it does not keep the program running.
        Find<QAction>(window, "frameLogAction")->trigger();

        // As soon as the window has the three beacons: the pass is inside the long record.
        QObject::connect(&window, &MainWindow::decodeProgressed, &window, [&] {
            if (storedAtExit >= 0 || window.State().BeaconCount < 3) {
                return;
            }
            storedAtExit = window.State().BeaconCount;
#ifdef KELDAR_END_BY_CLOSING
            window.close();
#else
            ui.exit->trigger();
#endif
            QMetaObject::invokeMethod(
                &window, [&] { handlerAfterExit = true; }, Qt::QueuedConnection);
        });
        QTimer::singleShot(0, &window, [&] { ui.open->trigger(); });
        const int status = QCoreApplication::exec();

        QCOMPARE(status, 0);
        QVERIFY(toolkit::Ending());
        QCOMPARE(storedAtExit, 3);
        QCOMPARE(window.State().BeaconCount, 3);  // nothing decoded after Exit
        QCOMPARE(window.CurrentFile(), first);    // the second file was never started
        QVERIFY(ui.counter->text().isEmpty());    // no closing steps
        QVERIFY(!window.isVisible());
        QVERIFY(!Find<QWidget>(window, "logTabs")->window()->isVisible());
        QVERIFY(!handlerAfterExit);
    }  // the window goes, and with it the stopped pass's thread
}

QTEST_MAIN(ExitDuringPassTest)
#include "exit_during_pass_test.moc"
