// File > Exit in the middle of a decode pass ends the program at once: the pass stops
// without its closing steps, the windows close and the event loop returns. Ending is final
// for the process, so this test has a program of its own.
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
    const QString first = workspace.Write("a.kss", Pass(200, 100, ""));
    const QString second = workspace.Write("b.kss", Pass(5, 500, ""));
    workspace.dialog.Choose(workspace.Selection({"a.kss", "b.kss"}));
    MainWindow window(workspace.Services());
    const WindowControls ui(window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    int storedAtExit = -1;
    bool handlerAfterExit = false;
    QTimer::singleShot(0, &window, [&] {
        QMetaObject::invokeMethod(
            &window,
            [&] {
                // Runs from the pass's first event pump, after its first record.
                storedAtExit = window.State().BeaconCount;
                ui.exit->trigger();
                QMetaObject::invokeMethod(
                    &window, [&] { handlerAfterExit = true; }, Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
        ui.open->trigger();
    });
    const int status = QCoreApplication::exec();

    QCOMPARE(status, 0);
    QVERIFY(toolkit::Ending());
    QCOMPARE(storedAtExit, 1);
    QCOMPARE(window.State().BeaconCount, 1);  // nothing decoded after Exit
    QCOMPARE(window.CurrentFile(), first);    // the second file was never started
    QVERIFY(ui.counter->text().isEmpty());    // no closing steps
    QVERIFY(!window.isVisible());
    QVERIFY(!toolkit::PumpEvents());
    QVERIFY(!handlerAfterExit);
}

QTEST_MAIN(ExitDuringPassTest)
#include "exit_during_pass_test.moc"
