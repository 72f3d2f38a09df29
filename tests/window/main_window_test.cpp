// The main window driven through its controls: start-up, the Open command with the dialog
// answered by the test, browsing, parameter selection, the chart, and handlers that run in
// the middle of a decode pass.
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "chart.h"
#include "file_queue.h"
#include "option_group.h"
#include "picture_box.h"
#include "scroll_bar.h"
#include "storage_controls.h"
#include "window_fixture.h"

using namespace keldar;
using namespace keldar::testing;

namespace {

const QColor kWhite(255, 255, 255);
const QColor kPaleYellow(255, 255, 192);  // &H00C0FFFF

QColor BackColour(const QLineEdit* box) {
    return box->palette().color(QPalette::Base);
}

void Select(MainWindow& window, int k) {
    auto* option = window.Option1(k);
    QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(6, option->height() / 2));
}

// Runs `handler` once the decode pass has stored `after` beacons, from inside the pass.
void WhenStored(MainWindow& window, int after, std::function<void()> handler) {
    QMetaObject::invokeMethod(
        &window,
        [&window, after, handler] {
            if (window.State().BeaconCount < after) {
                WhenStored(window, after, handler);
            } else {
                handler();
            }
        },
        Qt::QueuedConnection);
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init() { QLocale::setDefault(QLocale::c()); }

    void startUpCaptions_data();
    void startUpCaptions();
    void startUpState();
    void fileQueueFromSelection_data();
    void fileQueueFromSelection();
    void openDecodesEverySelectedFile_data();
    void openDecodesEverySelectedFile();
    void cancelDecodesTheLastSelectionAgain_data();
    void cancelDecodesTheLastSelectionAgain();
    void oversizedSelectionShowsMessageAndDecodesNothing();
    void emptyCaptureOffersPositionsZeroAndOne_data();
    void emptyCaptureOffersPositionsZeroAndOne();
    void selectingAParameter_data();
    void selectingAParameter();
    void templateSelectorEmptiesTheChart();
    void checkBoxTogglesBarsAndLine();
    void valuesUseTheLocaleDecimalSeparator_data();
    void valuesUseTheLocaleDecimalSeparator();
    void scrollDuringPass();
    void selectionDuringPass();
    void toggleBeforeFirstSelectionDuringPass();
    void secondOpenDuringPassIsRefused();
};

void MainWindowTest::startUpCaptions_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("k");
    QTest::addColumn<QString>("text");
    QTest::newRow("Option1(0)") << "Option1" << 0 << "Option1";
    QTest::newRow("Option1(1)") << "Option1" << 1 << "Cmds since boot";
    QTest::newRow("Option1(23)") << "Option1" << 23 << "Spacecraft Mode";
    QTest::newRow("Option1(27)") << "Option1" << 27 << "Enable SPS";
    QTest::newRow("Label2(0)") << "Label2" << 0 << "";
    QTest::newRow("Label2(1)") << "Label2" << 1 << "";
    QTest::newRow("Label2(2)") << "Label2" << 2 << "C";
    QTest::newRow("Label2(7)") << "Label2" << 7 << "mA";
    QTest::newRow("Label2(19)") << "Label2" << 19 << "DN";
    QTest::newRow("Label2(20)") << "Label2" << 20 << "deg";
    QTest::newRow("Label2(21)") << "Label2" << 21 << "deg";
    QTest::newRow("Label2(22)") << "Label2" << 22 << "";
    QTest::newRow("Label2(27)") << "Label2" << 27 << "";
}

void MainWindowTest::startUpCaptions() {
    QFETCH(QString, control);
    QFETCH(int, k);
    QFETCH(QString, text);
    Workspace workspace;
    MainWindow window(workspace.Services());
    QCOMPARE(control == "Option1" ? window.Option1(k)->text() : window.Label2(k)->text(), text);
}

void MainWindowTest::startUpState() {
    Workspace workspace;
    MainWindow window(workspace.Services());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(window.windowTitle(), "Keldar Telemetry Decoder (Tolvek)");
    QCOMPARE(window.InnerArea()->size(), QSize(752, 510));
    QCOMPARE(window.minimumSize(), window.maximumSize());
    QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
    for (int k = 0; k <= 27; ++k) {
        QVERIFY2(window.Text1(k)->text().isEmpty(), qPrintable(QString::number(k)));
        QCOMPARE(BackColour(window.Text1(k)), kWhite);
        QVERIFY(window.Text1(k)->isReadOnly());
        QVERIFY(!window.Option1(k)->isChecked());
    }
    QCOMPARE(window.SelectedParameter(), 0);
    QVERIFY(window.Frame1()->title().isEmpty());
    QVERIFY(window.Label1()->text().isEmpty());
    QVERIFY(window.Text2()->text().isEmpty());
    QVERIFY(window.Text4()->text().isEmpty());
    QCOMPARE(window.HScroll1()->Value(), 1);
    QCOMPARE(window.HScroll1()->Min(), 1);
    QCOMPARE(window.HScroll1()->Max(), 32767);
    QVERIFY(window.Check1()->isChecked());
    QCOMPARE(window.Check1()->text(), "B");
    QVERIFY(window.Command1()->isVisible());
    QVERIFY(!window.MnuSettings()->menuAction()->isEnabled());
    QVERIFY(window.MenuFileOpen()->isEnabled());
    QCOMPARE(window.MnuInfo()->text(), "Info");
    QCOMPARE(window.ImagePath(), workspace.directory.path() + QDir::separator());
    QCOMPARE(window.MSChart1()->toolTip(), "graphical value");

    // The storage controls and the templates are never seen.
    const QRect inner = window.InnerArea()->rect();
    const QList<QWidget*> storage = {window.List1(), window.List2(), window.List3(), window.Text5(),
                                     window.Picture2()};
    for (QWidget* hidden : storage) {
        QVERIFY(!hidden->isVisible());
    }
    const QList<QWidget*> templates = {window.Option1(0), window.Text1(0), window.Label2(0)};
    for (QWidget* off : templates) {
        QVERIFY(!inner.intersects(off->geometry()));
    }
    QCOMPARE(window.Picture2()->geometry(), inner);
    window.showMinimized();
    window.showNormal();
    QCOMPARE(window.Picture2()->geometry(), inner);
    QVERIFY(!window.Picture2()->isVisible());
}

void MainWindowTest::fileQueueFromSelection_data() {
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QStringList>("queue");
    const QChar nul(u'\0');
    QTest::newRow("one path") << "/logs/pass1.kss" << QStringList{"/logs/pass1.kss"};
    QTest::newRow("two names") << QString("/logs") + nul + "a.kss" + nul + "b.kss"
                               << QStringList{"/logs/a.kss", "/logs/b.kss"};
    QTest::newRow("root directory keeps its own separator")
        << QString("/") + nul + "a.kss" + nul + "b.kss" << QStringList{"//a.kss", "//b.kss"};
    QTest::newRow("empty name") << QString("/logs") + nul + nul + "b.kss"
                                << QStringList{"/logs/", "/logs/b.kss"};
    QTest::newRow("trailing NUL") << QString("/logs") + nul + "a.kss" + nul
                                  << QStringList{"/logs/a.kss", "/logs/"};
    QTest::newRow("empty selection") << "" << QStringList{""};
}

void MainWindowTest::fileQueueFromSelection() {
    QFETCH(QString, selection);
    QFETCH(QStringList, queue);
    QCOMPARE(FileQueueFromSelection(selection, QChar('/')), queue);
}

void MainWindowTest::openDecodesEverySelectedFile_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<int>>("commands");  // parameter 1 of beacon 1, 2, ...
    QTest::addColumn<QStringList>("labels");   // chart row labels
    QTest::addColumn<QStringList>("timestamps");
    const QString t = "\t2024-05-17 13:45:00.000 UTC";
    QTest::newRow("one file") << QStringList{"a.kss"} << QList<int>{100, 101}
                              << QStringList{"1", "2"} << QStringList{"", ""};
    QTest::newRow("two files") << QStringList{"a.kss", "b.kss"}
                               << QList<int>{100, 101, 200, 201, 202}
                               << QStringList{"1", "2", "13:45", "13:45", "13:45"}
                               << QStringList{"", "", t, t, t};
}

void MainWindowTest::openDecodesEverySelectedFile() {
    QFETCH(QStringList, names);
    QFETCH(QList<int>, commands);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, timestamps);
    Workspace workspace;
    workspace.Write("a.kss", Pass(2, 100, ""));
    workspace.Write("b.kss", Pass(3, 200, "2024-05-17 13:45:00.000 UTC"));
    MainWindow window(workspace.Services());
    workspace.dialog.Choose(names.size() == 1 ? workspace.directory.filePath(names[0])
                                              : workspace.Selection(names));
    window.MenuFileOpen()->trigger();

    QCOMPARE(workspace.dialog.requests.size(), 1);
    const toolkit::OpenDialogRequest& request = workspace.dialog.requests[0];
    QCOMPARE(request.filter,
             "Log Files (*.kss)|*.kss|Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
    QVERIFY(request.multipleSelection);
    QCOMPARE(request.maxSelectionLength, 32767);

    QStringList paths;
    for (const QString& name : names) {
        paths.append(workspace.directory.path() + '/' + name);
    }
    QCOMPARE(window.List2()->Items(), paths);
    QCOMPARE(window.CurrentFile(), paths.last());
    QCOMPARE(window.Text4()->text(), paths.last());
    const int count = static_cast<int>(commands.size());
    QCOMPARE(window.State().BeaconCount, count);
    QCOMPARE(window.List1()->ListCount(), count);
    QCOMPARE(window.Text5()->Bytes().size(), std::size_t(count) * (272 * 3 + 2));
    QCOMPARE(window.Text2()->text(), QString("#1 / %1").arg(count));
    QCOMPARE(window.HScroll1()->Max(), count);
    QVERIFY(window.MenuFileOpen()->isEnabled());
    QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);

    // Parameter 1 is selected and plotted over every beacon of the command.
    QCOMPARE(window.SelectedParameter(), 1);
    QVERIFY(window.Option1(1)->isChecked());
    QCOMPARE(window.Frame1()->title(), "Cmds since boot");
    QCOMPARE(BackColour(window.Text1(1)), kPaleYellow);
    const toolkit::Chart& chart = *window.MSChart1();
    QCOMPARE(chart.Kind(), toolkit::ChartKind::Bar);
    QCOMPARE(chart.PenWidth(), 1.0f);
    QCOMPARE(chart.RowCount(), count);
    for (int i = 1; i <= count; ++i) {
        QCOMPARE(chart.CellValue(i), double(commands[i - 1]));
        QCOMPARE(chart.RowLabel(i), labels[i - 1]);
    }

    // Beacon k through the scroll bar; the pass itself left beacon 1 shown.
    QCOMPARE(window.Text1(1)->text(), QString::number(commands[0]));
    for (int k = count; k >= 1; --k) {
        window.HScroll1()->SetValue(k);
        QCOMPARE(window.Text2()->text(), QString("#%1 / %2").arg(k).arg(count));
        QCOMPARE(window.Text1(1)->text(), QString::number(commands[k - 1]));
        QCOMPARE(window.Text1(23)->text(), "SCIENCE");
        QCOMPARE(window.Label1()->text(), timestamps[k - 1]);
    }
}

void MainWindowTest::cancelDecodesTheLastSelectionAgain_data() {
    QTest::addColumn<bool>("chooseFirst");
    QTest::newRow("cancel before any selection") << false;
    QTest::newRow("cancel after a selection") << true;
}

void MainWindowTest::cancelDecodesTheLastSelectionAgain() {
    QFETCH(bool, chooseFirst);
    Workspace workspace;
    const QString path = workspace.Write("a.kss", Pass(3, 100, "2024-05-17 12:34:56.789 UTC"));
    MainWindow window(workspace.Services());
    if (chooseFirst) {
        workspace.dialog.Choose(path);
        window.MenuFileOpen()->trigger();
    }
    const int frames = window.List3()->ListCount();
    workspace.dialog.Cancel();
    window.MenuFileOpen()->trigger();

    QCOMPARE(window.List3()->ListCount(), 2 * frames);
    QCOMPARE(window.List1()->ListCount(), chooseFirst ? 6 : 0);
    QCOMPARE(window.State().BeaconCount, chooseFirst ? 3 : 0);
    QCOMPARE(window.List2()->Items(), chooseFirst ? QStringList{path} : QStringList{});
    QCOMPARE(window.Text4()->text(), chooseFirst ? path : QString());
    QCOMPARE(window.Text2()->text(), chooseFirst ? QString("#1 / 3") : QString());
}

void MainWindowTest::oversizedSelectionShowsMessageAndDecodesNothing() {
    Workspace workspace;
    const QString path = workspace.Write("a.kss", Pass(3, 100, ""));
    MainWindow window(workspace.Services());
    workspace.dialog.Choose(path);
    window.MenuFileOpen()->trigger();
    workspace.dialog.TooLarge();
    window.MenuFileOpen()->trigger();

    QCOMPARE(workspace.messages.shown, QStringList{"Es wurden zu viele Dateien ausgewählt!"});
    QCOMPARE(window.State().BeaconCount, 0);
    QCOMPARE(window.List1()->ListCount(), 3);
    QCOMPARE(window.List2()->Items(), QStringList{path});
    QCOMPARE(window.CurrentFile(), path);
    QCOMPARE(window.Text4()->text(), path);
    QCOMPARE(window.Text2()->text(), "#1 / 3");  // the window still shows the last decode
    QCOMPARE(window.Text1(1)->text(), "100");
}

void MainWindowTest::emptyCaptureOffersPositionsZeroAndOne_data() {
    QTest::addColumn<bool>("earlierCommand");
    QTest::addColumn<QStringList>("entryOne");  // Text1(1), (2), (23), (24), (25), Label1
    QTest::newRow("nothing stored ever")
        << false << QStringList{"0", "0.00", "UNKNOWN", "COARSE", "False", ""};
    QTest::newRow("entry 1 of an earlier command")
        << true << QStringList{"100",    "0.00",  "SCIENCE",
                               "COARSE", "False", "\t2024-05-17 12:34:56.789 UTC"};
}

void MainWindowTest::emptyCaptureOffersPositionsZeroAndOne() {
    QFETCH(bool, earlierCommand);
    QFETCH(QStringList, entryOne);
    Workspace workspace;
    MainWindow window(workspace.Services());
    if (earlierCommand) {
        workspace.dialog.Choose(
            workspace.Write("a.kss", Pass(2, 100, "2024-05-17 12:34:56.789 UTC")));
        window.MenuFileOpen()->trigger();
    }
    workspace.dialog.Choose(workspace.Write("empty.kss", {}));
    window.MenuFileOpen()->trigger();
    const auto shown = [&window] {
        return QStringList{window.Text1(1)->text(),  window.Text1(2)->text(),
                           window.Text1(23)->text(), window.Text1(24)->text(),
                           window.Text1(25)->text(), window.Label1()->text()};
    };

    QCOMPARE(window.HScroll1()->Max(), 0);
    QCOMPARE(window.Text2()->text(), "#1 / 0");
    QCOMPARE(shown(), entryOne);
    QCOMPARE(window.MSChart1()->RowCount(), 0);

    window.HScroll1()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    QCOMPARE(window.HScroll1()->Value(), 0);
    QCOMPARE(window.Text2()->text(), "#0 / 0");
    QCOMPARE(shown(), entryOne);
    window.HScroll1()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(window.Text2()->text(), "#1 / 0");
    QCOMPARE(shown(), entryOne);
}

void MainWindowTest::selectingAParameter_data() {
    QTest::addColumn<bool>("openFirst");
    QTest::addColumn<int>("k");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QList<double>>("plotted");
    QTest::newRow("battery voltage") << true << 6 << "Battery Voltage" << QList<double>{0, 1, 2};
    QTest::newRow("spacecraft mode plots the number")
        << true << 23 << "Spacecraft Mode" << QList<double>{4, 4, 4};
    QTest::newRow("before any file") << false << 6 << "Battery Voltage" << QList<double>{};
}

void MainWindowTest::selectingAParameter() {
    QFETCH(bool, openFirst);
    QFETCH(int, k);
    QFETCH(QString, caption);
    QFETCH(QList<double>, plotted);
    Workspace workspace;
    MainWindow window(workspace.Services());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (openFirst) {
        workspace.dialog.Choose(workspace.Write("a.kss", Pass(3, 100, "")));
        window.MenuFileOpen()->trigger();
    }
    window.HScroll1()->SetValue(2);
    const QString shownBefore = window.Text1(1)->text();

    for (int attempt = 0; attempt < 2; ++attempt) {  // selecting again gives the same state
        Select(window, k);
        QCOMPARE(window.SelectedParameter(), k);
        QCOMPARE(window.Frame1()->title(), caption);
        for (int j = 0; j <= 27; ++j) {
            QCOMPARE(BackColour(window.Text1(j)), j == k ? kPaleYellow : kWhite);
            QCOMPARE(window.Option1(j)->isChecked(), j == k);
        }
        const toolkit::Chart& chart = *window.MSChart1();
        QCOMPARE(chart.RowCount(), plotted.size());
        for (int i = 1; i <= chart.RowCount(); ++i) {
            QCOMPARE(chart.CellValue(i), plotted[i - 1]);
        }
        // Neither the shown beacon nor the scroll position moves.
        QCOMPARE(window.HScroll1()->Value(), 2);
        QCOMPARE(window.Text1(1)->text(), shownBefore);
    }
}

void MainWindowTest::templateSelectorEmptiesTheChart() {
    Workspace workspace;
    MainWindow window(workspace.Services());
    workspace.dialog.Choose(workspace.Write("a.kss", Pass(3, 100, "")));
    window.MenuFileOpen()->trigger();
    window.Option1Group()->SetValue(0, true);
    QCOMPARE(window.SelectedParameter(), 0);
    QCOMPARE(window.Frame1()->title(), "Option1");
    QCOMPARE(window.MSChart1()->RowCount(), 0);
    window.Check1()->click();
    QCOMPARE(window.MSChart1()->RowCount(), 0);
    QCOMPARE(window.MSChart1()->Kind(), toolkit::ChartKind::Line);
}

void MainWindowTest::checkBoxTogglesBarsAndLine() {
    Workspace workspace;
    MainWindow window(workspace.Services());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    workspace.dialog.Choose(workspace.Write("a.kss", Pass(3, 100, "")));
    window.MenuFileOpen()->trigger();
    Select(window, 6);
    const toolkit::Chart& chart = *window.MSChart1();

    const auto toggle = [&window] {
        QCheckBox* box = window.Check1();
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
    };
    toggle();
    QVERIFY(!window.Check1()->isChecked());
    QCOMPARE(chart.Kind(), toolkit::ChartKind::Line);
    QCOMPARE(chart.PenWidth(), 100.0f);
    QVERIFY(toolkit::Chart::PenPixels(100.0f) >= 3 * toolkit::Chart::PenPixels(1.0f));
    QCOMPARE(chart.RowCount(), 3);
    QCOMPARE(chart.CellValue(2), 1.0);
    QCOMPARE(window.SelectedParameter(), 6);
    QCOMPARE(window.Frame1()->title(), "Battery Voltage");
    toggle();
    QCOMPARE(chart.Kind(), toolkit::ChartKind::Bar);
    QCOMPARE(chart.PenWidth(), 1.0f);
    QCOMPARE(chart.CellValue(2), 1.0);
}

void MainWindowTest::valuesUseTheLocaleDecimalSeparator_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("battery");
    QTest::newRow("point") << QLocale(QLocale::English, QLocale::UnitedStates) << "1.00";
    QTest::newRow("comma") << QLocale(QLocale::German, QLocale::Germany) << "1,00";
}

void MainWindowTest::valuesUseTheLocaleDecimalSeparator() {
    QFETCH(QLocale, locale);
    QFETCH(QString, battery);
    QLocale::setDefault(locale);
    Workspace workspace;
    MainWindow window(workspace.Services());
    workspace.dialog.Choose(workspace.Write("a.kss", Pass(2, 100, "")));
    window.MenuFileOpen()->trigger();
    window.HScroll1()->SetValue(2);
    QCOMPARE(window.Text1(6)->text(), battery);
}

// Handlers in the middle of a pass: each runs from the first event pump of the pass that
// finds ten or more of the 200 beacons stored.

void MainWindowTest::scrollDuringPass() {
    Workspace workspace;
    MainWindow window(workspace.Services());
    workspace.dialog.Choose(workspace.Write("a.kss", Pass(200, 100, "")));
    QString counterDuring;
    QString valueDuring;
    bool busyDuring = false;
    int storedDuring = -1;
    WhenStored(window, 10, [&] {
        storedDuring = window.State().BeaconCount;
        window.HScroll1()->SetValue(150);
        counterDuring = window.Text2()->text();
        valueDuring = window.Text1(1)->text();
        busyDuring = window.cursor().shape() == Qt::WaitCursor;
    });
    window.MenuFileOpen()->trigger();

    QVERIFY(storedDuring >= 10 && storedDuring < 150);
    QCOMPARE(counterDuring, QString("#150 / %1").arg(storedDuring));
    QCOMPARE(valueDuring, "0");  // entry 150 as it stands: never written yet
    QVERIFY(busyDuring);
    QCOMPARE(window.Text2()->text(), "#150 / 200");  // the position is read before the new Max
    QCOMPARE(window.Text1(1)->text(), "100");        // the pass ends showing beacon 1
    QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
}

void MainWindowTest::selectionDuringPass() {
    Workspace workspace;
    MainWindow window(workspace.Services());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    workspace.dialog.Choose(workspace.Write("a.kss", Pass(200, 100, "")));
    int rowsDuring = -1;
    int storedDuring = -1;
    WhenStored(window, 10, [&] {
        storedDuring = window.State().BeaconCount;
        Select(window, 6);
        rowsDuring = window.MSChart1()->RowCount();
    });
    window.MenuFileOpen()->trigger();

    QVERIFY(storedDuring >= 10 && storedDuring < 200);
    QCOMPARE(rowsDuring, storedDuring);
    QCOMPARE(window.SelectedParameter(), 1);  // the pass selects parameter 1 at its end
    QVERIFY(!window.Option1(6)->isChecked());
    QCOMPARE(BackColour(window.Text1(6)), kWhite);
    QCOMPARE(window.MSChart1()->RowCount(), 200);
    QCOMPARE(window.MSChart1()->CellValue(200), 299.0);
}

void MainWindowTest::toggleBeforeFirstSelectionDuringPass() {
    Workspace workspace;
    MainWindow window(workspace.Services());
    workspace.dialog.Choose(workspace.Write("a.kss", Pass(200, 100, "")));
    int rowsDuring = -1;
    WhenStored(window, 10, [&] {
        window.Check1()->click();  // no parameter selected yet
        rowsDuring = window.MSChart1()->RowCount();
    });
    window.MenuFileOpen()->trigger();

    QCOMPARE(rowsDuring, 0);
    QCOMPARE(window.MSChart1()->Kind(), toolkit::ChartKind::Line);
    QCOMPARE(window.MSChart1()->RowCount(), 200);
}

void MainWindowTest::secondOpenDuringPassIsRefused() {
    Workspace workspace;
    MainWindow window(workspace.Services());
    workspace.dialog.Choose(workspace.Write("a.kss", Pass(200, 100, "")));
    workspace.dialog.Choose(workspace.Write("b.kss", Pass(5, 200, "")));
    bool enabledDuring = true;
    WhenStored(window, 10, [&] {
        enabledDuring = window.MenuFileOpen()->isEnabled();
        window.MenuFileOpen()->trigger();
        window.OnMenuFileOpen();
    });
    window.MenuFileOpen()->trigger();

    QVERIFY(!enabledDuring);
    QCOMPARE(workspace.dialog.requests.size(), 1);
    QCOMPARE(window.State().BeaconCount, 200);
    QVERIFY(window.MenuFileOpen()->isEnabled());
    window.MenuFileOpen()->trigger();  // usable again after the pass
    QCOMPARE(workspace.dialog.requests.size(), 2);
    QCOMPARE(window.State().BeaconCount, 5);
}

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
