// SPDX-License-Identifier: GPL-3.0-or-later
// The History window driven through its controls: a generated station history, traces chosen
// in the parameter list, the wheel, dragging and double-clicks on the plot, the pass list, the
// statistics of the view, limits, and captures that arrive while it is open.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>

#include "capture_export.h"
#include "find_control.h"
#include "history_window.h"
#include "station_history_sample.h"
#include "time_plot.h"

using namespace keldar;
using keldar::testing::Find;

namespace {

struct HistoryControls {
    explicit HistoryControls(const HistoryWindow& w) : window(w) {}
    const HistoryWindow& window;
    QLabel* status = Find<QLabel>(window, "historyStatus");
    QListWidget* parameters = Find<QListWidget>(window, "parameterList");
    toolkit::TimePlot* plot = Find<toolkit::TimePlot>(window, "historyPlot");
    QTreeWidget* passes = Find<QTreeWidget>(window, "passList");
    QTreeWidget* statistics = Find<QTreeWidget>(window, "viewStatistics");
};

// Three days of two passes, 20 beacons 5 s apart.
constexpr StationHistoryRecipe kRecipe{
    .days = 3, .passesPerDay = 2, .beaconsPerPass = 20, .beaconSpacingSeconds = 5};

// That history in a folder of its own, shown in a History window.
struct ShownHistory {
    QTemporaryDir dir;
    bool written = [this] {
        std::string error;
        return WriteStationHistory(kRecipe, dir.path().toStdString(), error);
    }();
    HistoryWindow window{{dir.path()}, QString()};
    HistoryControls ui{window};

    ShownHistory() { window.show(); }
};

// Waits until the window shows a snapshot that satisfies `done`.
bool WaitFor(HistoryWindow& window, const std::function<bool()>& done, int milliseconds = 5000) {
    QSignalSpy shown(&window, &HistoryWindow::SnapshotShown);
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds) {
            return false;
        }
        shown.wait(100);
    }
    return true;
}

// Checks or unchecks parameter k as a user does: the item chosen, then the space bar.
void Toggle(const HistoryControls& ui, int k) {
    ui.parameters->setFocus();
    ui.parameters->setCurrentRow(k - 1);
    QTest::keyClick(ui.parameters, Qt::Key_Space);
}

// Clicks on the number of the pass in row `row` of the pass list.
void ClickPass(const HistoryControls& ui, int row) {
    const QRect rect = ui.passes->visualItemRect(ui.passes->topLevelItem(row));
    QTest::mouseClick(ui.passes->viewport(), Qt::LeftButton, {},
                      QPoint(rect.left() + 8, rect.center().y()));
}

void Wheel(QWidget* widget, QPoint at, int notches) {
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(widget, &wheel);
}

}  // namespace

class HistoryWindowTest : public QObject {
    Q_OBJECT
    // The windows keep their histories in a cache folder of the test's own.
    QTemporaryDir m_cache;

private slots:
    void initTestCase() { qputenv("XDG_CACHE_HOME", QFile::encodeName(m_cache.path())); }
    void showsTheHistoryAndItsPasses();
    void tracesComeFromTheParameterList();
    void wheelDragAndDoubleClickMoveTheView();
    void choosingAPassShowsItAndItsStatistics();
    void limitsMarkLinesPointsAndPasses();
    void capturesArrivingAreShown();
    void exportsTheViewAndTheChosenPasses();
};

void HistoryWindowTest::showsTheHistoryAndItsPasses() {
    QTemporaryDir dir;
    std::string error;
    QVERIFY(WriteStationHistory(kRecipe, dir.path().toStdString(), error));
    HistoryWindow window({dir.path()}, QString());
    const HistoryControls ui(window);
    window.show();
    QVERIFY(WaitFor(window, [&] { return window.Snapshot() != nullptr; }));
    QCOMPARE(ui.status->text(), "120 beacons in 6 passes from 3 captures");
    QCOMPARE(ui.passes->topLevelItemCount(), 6);
    const QTreeWidgetItem* second = ui.passes->topLevelItem(1);
    QCOMPARE(second->text(0), "2");
    QVERIFY2(second->text(1).startsWith("2024-05-17 "), qPrintable(second->text(1)));
    QCOMPARE(second->text(2), "1:35");  // 19 gaps of 5 s
    QCOMPARE(second->text(3), "20");
    // The whole history in view, labelled by dates.
    const QCPRange view = ui.plot->TimeInView();
    QVERIFY(view.lower <= window.Snapshot()->timeline->seconds.front());
    QVERIFY(view.upper >= window.Snapshot()->timeline->seconds.back());
    QCOMPARE(ui.plot->TimeLabelFormat(), "yyyy-MM-dd\nHH:mm");

    // What was read is kept in the cache, and a window opened again shows the same.
    const QDir cache(m_cache.path() + "/keldar");
    QTRY_COMPARE(cache.entryList({"history-*.cache"}).size(), 1);
    HistoryWindow again({dir.path()}, QString());
    QVERIFY(WaitFor(again, [&] { return again.Snapshot() != nullptr; }));
    QCOMPARE(HistoryControls(again).status->text(), ui.status->text());
    QCOMPARE(again.Snapshot()->timeline->seconds, window.Snapshot()->timeline->seconds);
}

void HistoryWindowTest::tracesComeFromTheParameterList() {
    ShownHistory shown;
    QVERIFY(shown.written);
    QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
    HistoryWindow& window = shown.window;
    const HistoryControls& ui = shown.ui;
    for (int k : {6, 18, 1, 14}) {
        Toggle(ui, k);
    }
    QVERIFY(WaitFor(window, [&] {
        return window.Snapshot() && window.Snapshot()->series[3] && ui.plot->HasTrace(3);
    }));
    QCOMPARE(window.Parameters(), (std::array<int, 4>{6, 18, 1, 14}));
    QCOMPARE(ui.plot->ValueAxis(0)->label(), "Battery Voltage [V]");
    QCOMPARE(ui.plot->ValueAxis(1)->label(), "Battery Temp [C]");
    // 120 beacons and a break between each two of the six passes.
    QCOMPARE(ui.plot->Trace(0)->dataCount(), 125);
    QVERIFY(std::isnan((ui.plot->Trace(0)->data()->at(20))->value));
    // The pass list shows each trace's minimum, maximum and mean.
    QCOMPARE(ui.passes->headerItem()->text(5), "Battery Voltage min");
    QCOMPARE(ui.passes->columnCount(), 5 + 4 * 3);
    const PassSummary& first = window.Snapshot()->timeline->passes[0];
    QCOMPARE(ui.passes->topLevelItem(0)->text(11),
             QString::number(first.values[1].min, 'g', 7));  // commands: the third trace

    // A fifth is refused.
    Toggle(ui, 2);
    QCOMPARE(ui.parameters->item(1)->checkState(), Qt::Unchecked);
    QCOMPARE(ui.status->text(), "At most four parameters at once");
    // Unchecking takes the trace away.
    Toggle(ui, 18);
    QVERIFY(WaitFor(window, [&] { return !ui.plot->HasTrace(1); }));
    QCOMPARE(window.Parameters(), (std::array<int, 4>{6, 0, 1, 14}));
    QCOMPARE(ui.statistics->topLevelItemCount(), 3);
}

void HistoryWindowTest::wheelDragAndDoubleClickMoveTheView() {
    ShownHistory shown;
    QVERIFY(shown.written);
    QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
    HistoryWindow& window = shown.window;
    const HistoryControls& ui = shown.ui;
    Toggle(ui, 6);
    QVERIFY(WaitFor(window, [&] { return ui.plot->HasTrace(0); }));
    ui.plot->replot();
    const QCPRange all = ui.plot->TimeInView();
    const QRect area = ui.plot->axisRect()->rect();

    // The wheel zooms around the pointer: the time under it stays where it is.
    const QPoint at(area.left() + area.width() / 3, area.center().y());
    const double under = ui.plot->xAxis->pixelToCoord(at.x());
    Wheel(ui.plot, at, 3);
    QVERIFY(ui.plot->TimeInView().size() < all.size() * 0.7);
    QCOMPARE(qRound(ui.plot->xAxis->coordToPixel(under)), at.x());
    for (int i = 0; i < 20; ++i) {
        Wheel(ui.plot, at, 3);
    }
    ui.plot->replot();
    QVERIFY(ui.plot->TimeInView().size() < 600);
    QCOMPARE(ui.plot->TimeLabelFormat(), "HH:mm:ss");

    // Over the value axis the wheel zooms that axis only.
    const QCPRange time = ui.plot->TimeInView();
    const QCPRange values = ui.plot->ValueAxis(0)->range();
    const QPoint onAxis(area.left() - 10, area.center().y());
    Wheel(ui.plot, onAxis, 2);
    QVERIFY(ui.plot->ValueAxis(0)->range().size() < values.size());
    QCOMPARE(ui.plot->TimeInView(), time);

    // Dragging pans the time axis.
    QTest::mousePress(ui.plot, Qt::LeftButton, {}, area.center());
    QMouseEvent move(QEvent::MouseMove, area.center() + QPoint(100, 0),
                     ui.plot->mapToGlobal(area.center() + QPoint(100, 0)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(ui.plot, &move);
    QTest::mouseRelease(ui.plot, Qt::LeftButton, {}, area.center() + QPoint(100, 0));
    QVERIFY(ui.plot->TimeInView().lower < time.lower);
    QVERIFY(qAbs(ui.plot->TimeInView().size() - time.size()) < 1e-6 * time.size());

    // A double-click shows everything again.
    QTest::mouseDClick(ui.plot, Qt::LeftButton, {}, area.center());
    QCOMPARE(ui.plot->TimeInView(), all);
}

void HistoryWindowTest::choosingAPassShowsItAndItsStatistics() {
    ShownHistory shown;
    QVERIFY(shown.written);
    QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
    HistoryWindow& window = shown.window;
    const HistoryControls& ui = shown.ui;
    Toggle(ui, 1);
    QVERIFY(WaitFor(window, [&] { return ui.plot->HasTrace(0); }));

    ClickPass(ui, 2);
    const PassSummary& pass = window.Snapshot()->timeline->passes[2];
    const double start = static_cast<double>(UtcMilliseconds(pass.start)) / 1000;
    const double end = static_cast<double>(UtcMilliseconds(pass.end)) / 1000;
    const QCPRange view = ui.plot->TimeInView();
    QVERIFY2(view.lower < start && view.lower > start - 60,
             qPrintable(QStringLiteral("%1 %2 %3 %4")
                            .arg(view.lower, 0, 'f', 3)
                            .arg(view.upper, 0, 'f', 3)
                            .arg(start, 0, 'f', 3)
                            .arg(end, 0, 'f', 3)));
    QVERIFY(view.upper > end && view.upper < end + 60);
    QCOMPARE(ui.plot->TimeLabelFormat(), "HH:mm:ss");

    // The statistics are those of that pass's beacons.
    QCOMPARE(ui.statistics->topLevelItemCount(), 1);
    const QTreeWidgetItem* commands = ui.statistics->topLevelItem(0);
    QCOMPARE(commands->text(0), "Cmds since boot");
    QCOMPARE(commands->text(6), "20");
    QCOMPARE(commands->text(1), QString::number(pass.values[1].min, 'g', 7));
    QCOMPARE(commands->text(3), QString::number(pass.values[1].max, 'g', 7));
    QCOMPARE(commands->text(5), QString::number(pass.Mean(1), 'g', 7));
    QCOMPARE(commands->text(7), commands->text(3));  // the count rises: the last is the largest

    // Hovering over a beacon tells its time, its pass and the traces' values with units.
    ui.plot->replot();
    const double second = window.Snapshot()->timeline->seconds[41];
    const QPoint at(qRound(ui.plot->xAxis->coordToPixel(second)),
                    ui.plot->axisRect()->rect().center().y());
    QHelpEvent hover(QEvent::ToolTip, at, ui.plot->mapToGlobal(at));
    QCoreApplication::sendEvent(ui.plot, &hover);
    QVERIFY2(QToolTip::text().contains("Pass 3"), qPrintable(QToolTip::text()));
    QVERIFY(QToolTip::text().contains(" UTC"));
    QVERIFY(QToolTip::text().contains("Cmds since boot: "));
    QToolTip::hideText();
}

void HistoryWindowTest::limitsMarkLinesPointsAndPasses() {
    QTemporaryDir dir;
    std::string error;
    QVERIFY(WriteStationHistory(kRecipe, (dir.path() + "/captures").toStdString(), error));
    const QString limits = dir.path() + "/limits.ini";
    QFile file(limits);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Every generated pass reaches 8 V or more; its commands count lies far below 100000.
    file.write(
        "# test limits\nBattery Voltage = 1 2 8 100\nCmds since boot = 7 -\n"
        "X-Ray Photometer = - - - 1\n");
    file.close();
    HistoryWindow window({dir.path() + "/captures"}, limits);
    const HistoryControls ui(window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    Toggle(ui, 6);
    QVERIFY(WaitFor(window, [&] { return ui.plot->HasTrace(0); }));
    QVERIFY2(ui.status->text().contains(limits + ", line 3: four limits expected"),
             qPrintable(ui.status->text()));
    // The photometer counts more than 1 in the sun: red; the battery only yellow.
    int charged = 0;
    for (int i = 0; i < ui.passes->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* pass = ui.passes->topLevelItem(i);
        QCOMPARE(pass->text(4), "red");
        QVERIFY(pass->toolTip(4).contains("X-Ray Photometer (red)"));
        charged += pass->toolTip(4).contains("Battery Voltage (yellow)");
    }
    QVERIFY(charged > 0);
    // Two limit lines on the battery's axis, and the points above 8 V marked.
    int lines = 0;
    for (int i = 0; i < ui.plot->itemCount(); ++i) {
        lines += ui.plot->item(i)->objectName() == "limits-0";
    }
    QCOMPARE(lines, 4);
    int marked = 0;
    for (int i = 0; i < ui.plot->graphCount(); ++i) {
        if (ui.plot->graph(i)->objectName() == "limits-0") {
            marked += ui.plot->graph(i)->dataCount();
        }
    }
    QVERIFY(marked > 0);
}

void HistoryWindowTest::capturesArrivingAreShown() {
    QTemporaryDir dir;
    std::string error;
    QVERIFY(WriteStationHistory(kRecipe, dir.path().toStdString(), error));
    HistoryWindow window({dir.path()}, QString());
    const HistoryControls ui(window);
    window.show();
    Toggle(ui, 1);
    QVERIFY(WaitFor(window, [&] { return ui.plot->HasTrace(0); }));
    // A view that ends at the newest beacon follows the new ones.
    ClickPass(ui, 5);
    const QCPRange before = ui.plot->TimeInView();

    StationHistoryRecipe more = kRecipe;
    more.days = 4;
    QTemporaryDir elsewhere;
    const QString later = elsewhere.path();
    QVERIFY(WriteStationHistory(more, later.toStdString(), error));
    QVERIFY(QFile::rename(later + "/keldar-20240520-000000Z.kss",
                          dir.path() + "/keldar-20240520-000000Z.kss"));
    QElapsedTimer timer;
    timer.start();
    QVERIFY(WaitFor(
        window, [&] { return ui.passes->topLevelItemCount() == 8; }, 2500));
    QCOMPARE(ui.status->text(), "160 beacons in 8 passes from 4 captures");
    QCOMPARE(ui.plot->Trace(0)->dataCount(), 160 + 7);
    QVERIFY(ui.plot->TimeInView().upper > window.Snapshot()->timeline->seconds.back());
    QCOMPARE(ui.plot->TimeInView().size(), before.size());
}

namespace {

class StringSink : public TextSink {
public:
    bool Write(std::string_view bytes) override {
        text.append(bytes);
        return true;
    }
    std::string text;
};

// What keldar-decode writes for the capture with `selector`, as lines.
QStringList DecodedLines(const QString& capture, OutputSelector selector) {
    StringSink sink;
    const std::string path = capture.toStdString();
    ExportCaptures(selector, std::span(&path, 1), sink, [](const std::string&) {});
    return QString::fromStdString(sink.text).split('\n', Qt::SkipEmptyParts);
}

QStringList FileLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

// The line from the comma after its row number on (a CSV row's or a JSON line's).
QString WithoutNumber(const QString& line) {
    return line.mid(line.indexOf(','));
}

}  // namespace

// Exports write what keldar-decode writes for the same beacons, numbered from 1 in time order.
void HistoryWindowTest::exportsTheViewAndTheChosenPasses() {
    QTemporaryDir dir;
    std::string error;
    QVERIFY(WriteStationHistory(kRecipe, dir.path().toStdString(), error));
    const QString day1 = dir.path() + "/keldar-20240517-000000Z.kss";
    const QString day2 = dir.path() + "/keldar-20240518-000000Z.kss";
    HistoryWindow window({dir.path()}, QString());
    const HistoryControls ui(window);
    QString asked;
    QString answer;
    window.SetSaveDialog([&](QWidget*, const QString& proposed, const QString&) {
        asked = proposed;
        return answer;
    });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(WaitFor(window, [&] { return window.Snapshot() != nullptr; }));
    auto exportWith = [&](const char* action, const QString& path) {
        answer = path;
        QSignalSpy done(&window, &HistoryWindow::ExportDone);
        Find<QAction>(window, action)->trigger();
        return done.wait(10000) ? done.first().first().toString() : QString("no result");
    };

    // The second pass as CSV: the first day's beacons 21 to 40.
    ClickPass(ui, 1);
    const QString csv = dir.path() + "/out/pass.csv";
    QDir().mkpath(dir.path() + "/out");
    QCOMPARE(exportWith("exportPassesCsv", csv), csv + " saved");
    QCOMPARE(asked, dir.path() + "/history.csv");
    const QStringList dayCsv = DecodedLines(day1, OutputSelector::Csv);
    QStringList rows = FileLines(csv);
    QCOMPARE(rows.size(), 21);
    QCOMPARE(rows[0], dayCsv[0]);  // the header
    for (int i = 1; i <= 20; ++i) {
        QVERIFY(rows[i].startsWith(QString::number(i) + ","));
        QCOMPARE(WithoutNumber(rows[i]), WithoutNumber(dayCsv[20 + i]));
    }

    // The second and the fourth pass as JSON Lines, chosen together.
    const QRect fourth = ui.passes->visualItemRect(ui.passes->topLevelItem(3));
    QTest::mouseClick(ui.passes->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      QPoint(fourth.left() + 8, fourth.center().y()));
    QCOMPARE(ui.passes->selectedItems().size(), 2);
    const QString json = dir.path() + "/out/passes.jsonl";
    QCOMPARE(exportWith("exportPassesJson", json), json + " saved");
    const QStringList day1Json = DecodedLines(day1, OutputSelector::Json);
    const QStringList day2Json = DecodedLines(day2, OutputSelector::Json);
    rows = FileLines(json);
    QCOMPARE(rows.size(), 40);
    QVERIFY(rows[0].startsWith("{\"beacon\":1,"));
    QCOMPARE(WithoutNumber(rows[0]), WithoutNumber(day1Json[20]));
    QVERIFY(rows[20].startsWith("{\"beacon\":21,"));
    QCOMPARE(WithoutNumber(rows[39]), WithoutNumber(day2Json[39]));

    // Everything in view: all 120 beacons.
    QTest::mouseDClick(ui.plot, Qt::LeftButton, {}, ui.plot->axisRect()->rect().center());
    const QString all = dir.path() + "/out/all.csv";
    QCOMPARE(exportWith("exportViewCsv", all), all + " saved");
    QCOMPARE(FileLines(all).size(), 121);

    // Never over a capture.
    const QByteArray before = [&] {
        QFile f(day1);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    QVERIFY(exportWith("exportViewCsv", day1).contains("is one of the captures"));
    QFile f(day1);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

QTEST_MAIN(HistoryWindowTest)
#include "history_window_test.moc"
