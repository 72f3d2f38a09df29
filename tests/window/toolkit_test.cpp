// SPDX-License-Identifier: GPL-3.0-or-later
// The window toolkit on its own: option group, scroll bar, chart grid, file dialog answers,
// twips and colours.
#include <QApplication>
#include <QDateTime>
#include <QHelpEvent>
#include <QProxyStyle>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTest>
#include <QTimeZone>
#include <QToolTip>
#include <QWheelEvent>
#include <QWidget>
#include <cmath>

#include "chart.h"
#include "file_dialog.h"
#include "option_group.h"
#include "scroll_bar.h"
#include "twips.h"

using namespace keldar::toolkit;

// Each slot drives one toolkit class on its own, without a main window; the chart slots load rows
// through Load and measure the result in rows and pixels.
class ToolkitTest : public QObject {
    Q_OBJECT
private slots:
    void twipsAndColours();
    void optionGroupSelectsClearsThenClicks();
    void optionGroupClickOnSelectedButtonKeepsIt();
    void scrollBarDefaults();
    void scrollBarTrackClickStepsUnderEveryTheme();
    void scrollBarMaxBelowMinOffersBothPositions();
    void scrollBarNewMaxMovesValueAndRaisesChange();
    void scrollBarDragRaisesChangeOnlyOnRelease();
    void dialogResult_data();
    void dialogResult();
    void chartDropsWritesOutsideItsRows();
    void chartShowsASingleRowAsBarAndAsLine();
    void chartThinsCategoryLabels_data();
    void chartThinsCategoryLabels();
    void chartWheelZoomsAroundThePointer_data();
    void chartWheelZoomsAroundThePointer();
    void chartDragPansWithinTheRows();
    void chartKeepsAZoomWhileRowsArrive();
    void chartHoverFindsTheRow_data();
    void chartHoverFindsTheRow();
    void chartLabelsTellSecondsAndDaysWhenNeeded_data();
    void chartLabelsTellSecondsAndDaysWhenNeeded();
};

namespace {

// A shown chart of `rows` rows, value of row r = r % 10 + 1 (line: the same), labels "r".
void Load(Chart& chart, int rows, ChartKind kind) {
    // The same 721 by 265 size is used wherever a test turns rows into pixels; showing the chart
    // gives its axis rectangle a real geometry before rows are written.
    chart.resize(721, 265);
    chart.show();
    chart.SetChartKind(kind);
    chart.SetRowCount(rows);
    for (int row = 1; row <= rows; ++row) {
        // Rows count from 1, and SetCurrentRow picks the row that the following value and label
        // writes go to.
        chart.SetCurrentRow(row);
        chart.SetCellValue(row % 10 + 1);
        chart.SetRowLabel(QString::number(row));
    }
    chart.Refresh();
}

void Wheel(Chart& chart, QPoint at, int notches) {
    // A vertical angle delta of 120 per notch is one standard wheel step; positive notches zoom in
    // and negative ones out, as the zoom tests show. The event goes straight to the chart, so no
    // real pointer is needed.
    QWheelEvent wheel(QPointF(at), QPointF(chart.mapToGlobal(at)), QPoint(),
                      QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QCoreApplication::sendEvent(&chart, &wheel);
}

// The labels in view lie at least 45 pixels apart (or on neighbouring rows), evenly, and
// reach across the view.
void CheckLabels(const Chart& chart) {
    const QVector<int> labelled = chart.LabelledRows();
    QVERIFY(!labelled.isEmpty());
    const QCPRange view = chart.VisibleRows();
    // Pixels per row use the widget's full width: 1000 rows in view across 721 pixels give 0.721,
    // so labels that are not neighbours must lie at least 63 rows apart.
    const double pixelsPerRow = chart.width() / view.size();
    for (qsizetype i = 0; i < labelled.size(); ++i) {
        QVERIFY(labelled[i] >= view.lower && labelled[i] <= view.upper);
        if (i > 0) {
            const int apart = labelled[i] - labelled[i - 1];
            QVERIFY2(apart * pixelsPerRow >= 45 || apart == 1, qPrintable(QString::number(apart)));
        }
    }
    // The gap between the first two labels is the step every later gap must equal; a single label
    // takes a step of 1.
    const int step = labelled.size() > 1 ? labelled[1] - labelled[0] : 1;
    for (qsizetype i = 1; i < labelled.size(); ++i) {
        QCOMPARE(labelled[i] - labelled[i - 1], step);
    }
    // View bounds fall on half rows, such as 0.5 and 1000.5, hence the extra half row allowed at
    // each end.
    QVERIFY(labelled.front() - view.lower <= step + 0.5);
    QVERIFY(view.upper - labelled.back() <= step + 0.5);
}

}  // namespace

void ToolkitTest::twipsAndColours() {
    // Fifteen twips make a pixel: 11280 / 15 = 752 and 7650 / 15 = 510; TwipsRect divides left,
    // top, width and height the same way, 120 to 8, 2760 to 184, 11055 to 737 and 4335 to 289.
    QCOMPARE(Pixels(11280), 752);
    QCOMPARE(Pixels(7650), 510);
    QCOMPARE(TwipsRect(120, 2760, 11055, 4335), QRect(8, 184, 737, 289));
    // &H00BBGGRR: red in the lowest byte.
    QCOMPARE(ColourFromBgr(0x00C0FFFF), QColor(255, 255, 192));
    // 0x00FF0000 sets only the third byte, which is blue.
    QCOMPARE(ColourFromBgr(0x00FF0000), QColor(0, 0, 255));
}

// A group of 28 members numbered 0 to 27; the Click handler records whether the previously
// selected member, 3 or 5, was already cleared at the moment of each click.
void ToolkitTest::optionGroupSelectsClearsThenClicks() {
    QWidget container;
    OptionButtonGroup group(&container, 28);
    QList<int> clicks;
    QList<bool> othersClearAtClick;
    connect(&group, &OptionButtonGroup::Click, this, [&](int index) {
        clicks.append(index);
        othersClearAtClick.append(!group.Value(index == 3 ? 5 : 3));
    });

    group.SetValue(3, true);
    QCOMPARE(clicks, QList<int>{3});  // raised before SetValue returned
    group.SetValue(5, true);
    QCOMPARE(clicks, (QList<int>{3, 5}));
    QVERIFY2(!group.Value(3), "selecting 5 clears 3");
    QCOMPARE(othersClearAtClick, (QList<bool>{true, true}));

    group.SetValue(5, true);  // already selected: nothing changes, nothing is raised
    group.SetValue(5, false);
    QCOMPARE(clicks.size(), 2);
    QVERIFY(!group.Value(5));
    group.SetValue(0, true);  // the template member belongs to the group too
    QCOMPARE(clicks.last(), 0);
    // 28 is one past the last member, so no Click is raised and the count stays at three.
    group.SetValue(28, true);  // no such member
    QCOMPARE(clicks.size(), 3);
}

// A second click on the already selected button keeps it selected and raises no second Click.
void ToolkitTest::optionGroupClickOnSelectedButtonKeepsIt() {
    QWidget container;
    OptionButtonGroup group(&container, 3);
    group.Button(1)->setGeometry(0, 0, 100, 20);
    container.show();
    QSignalSpy clicks(&group, &OptionButtonGroup::Click);
    QTest::mouseClick(group.Button(1), Qt::LeftButton, {}, QPoint(5, 10));
    QTest::mouseClick(group.Button(1), Qt::LeftButton, {}, QPoint(5, 10));
    QVERIFY(group.Value(1));
    QCOMPARE(clicks.size(), 1);
}

// Defaults run from 1 to 32767 starting at 1; the arrow and the page step both move by one, so two
// actions reach 3 and raise Change twice.
void ToolkitTest::scrollBarDefaults() {
    ScrollBar bar;
    QCOMPARE(bar.Min(), 1);
    QCOMPARE(bar.Value(), 1);
    QCOMPARE(bar.Max(), 32767);
    QSignalSpy change(&bar, &ScrollBar::Change);
    bar.triggerAction(QAbstractSlider::SliderSingleStepAdd);
    bar.triggerAction(QAbstractSlider::SliderPageStepAdd);
    QCOMPARE(bar.Value(), 3);  // arrow and track both move by one
    QCOMPARE(change.size(), 2);
}

void ToolkitTest::scrollBarTrackClickStepsUnderEveryTheme() {
    // A theme whose track clicks jump to the pointer.
    class JumpingStyle : public QProxyStyle {
    public:
        using QProxyStyle::QProxyStyle;
        // Answers 1 only for the hint that makes a left click on the track jump to the pointer,
        // and defers every other hint to the wrapped theme.
        int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                      QStyleHintReturn* answer) const override {
            return hint == SH_ScrollBar_LeftClickAbsolutePosition
                       ? 1
                       : QProxyStyle::styleHint(hint, option, widget, answer);
        }
    };
    const QString theme = QApplication::style()->name();
    // setStyle takes ownership of the proxy, which wraps a fresh instance of the current theme;
    // the plain theme is put back at the end so later slots run under it.
    QApplication::setStyle(new JumpingStyle(QStyleFactory::create(theme)));
    {
        // The bar lives in its own scope so it is destroyed before the style it was created under
        // is replaced.
        ScrollBar bar;
        bar.SetMax(60);
        bar.resize(300, 20);
        bar.show();
        // A click 240 of 300 pixels along would jump far along the track under the hint; value 2
        // shows it stepped by one from 1 instead.
        QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(240, 10));
        QCOMPARE(bar.Value(), 2);
    }
    QApplication::setStyle(QStyleFactory::create(theme));
}

// A maximum of 0 below the minimum of 1 leaves both 0 and 1 reachable, with -1 clamped to 0 and 2
// to 1. SetMax(0) keeps value 1 without a Change; of the three SetValue calls only those to 0 and
// back to 1 move it, hence two Changes.
void ToolkitTest::scrollBarMaxBelowMinOffersBothPositions() {
    ScrollBar bar;
    QSignalSpy change(&bar, &ScrollBar::Change);
    bar.SetMax(0);
    QCOMPARE(bar.Value(), 1);
    QCOMPARE(change.size(), 0);
    bar.SetValue(0);
    QCOMPARE(bar.Value(), 0);
    bar.SetValue(-1);
    QCOMPARE(bar.Value(), 0);
    bar.SetValue(2);
    QCOMPARE(bar.Value(), 1);
    QCOMPARE(change.size(), 2);
}

void ToolkitTest::scrollBarNewMaxMovesValueAndRaisesChange() {
    ScrollBar bar;
    bar.SetValue(17);
    // The value 17 is set before the spy exists, so only the clamp to the new maximum of 5 is
    // counted.
    QSignalSpy change(&bar, &ScrollBar::Change);
    bar.SetMax(5);
    QCOMPARE(bar.Value(), 5);
    QCOMPARE(change.size(), 1);
}

// While the slider is held its position moves but Value stays 1 and nothing is raised; the release
// commits 60 with a single Change.
void ToolkitTest::scrollBarDragRaisesChangeOnlyOnRelease() {
    ScrollBar bar;
    bar.SetMax(100);
    QSignalSpy change(&bar, &ScrollBar::Change);
    bar.setSliderDown(true);
    bar.setSliderPosition(40);
    bar.setSliderPosition(60);
    QCOMPARE(change.size(), 0);
    QCOMPARE(bar.Value(), 1);
    bar.setSliderDown(false);
    QCOMPARE(change.size(), 1);
    QCOMPARE(bar.Value(), 60);
}

using Outcome = OpenDialogResult::Outcome;

// The selection text is the directory, then each file name after a NUL; limit is the most
// characters it may hold.
void ToolkitTest::dialogResult_data() {
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("selection");

    const QString nul(QChar(u'\0'));
    QTest::newRow("nothing chosen")
        << QStringList{} << 32767 << int(Outcome::Cancelled) << QString();
    QTest::newRow("one file") << QStringList{"/logs/pass1.kss"} << 32767 << int(Outcome::Chosen)
                              << "/logs/pass1.kss";
    QTest::newRow("two files") << QStringList{"/logs/a.kss", "/logs/b.kss"} << 32767
                               << int(Outcome::Chosen) << "/logs" + nul + "a.kss" + nul + "b.kss";
    // Files at the root give "/" as the directory part, followed by the bare names.
    QTest::newRow("root directory") << QStringList{"/a.kss", "/b.kss"} << 32767
                                    << int(Outcome::Chosen) << "/" + nul + "a.kss" + nul + "b.kss";
    // "/logs" NUL "a.kss" NUL "b.kss" is 17 characters.
    QTest::newRow("text at the limit")
        << QStringList{"/logs/a.kss", "/logs/b.kss"} << 17 << int(Outcome::Chosen)
        << "/logs" + nul + "a.kss" + nul + "b.kss";
    // At a limit of 16 the 17-character text no longer fits, so the outcome is SelectionTooLarge
    // and no selection is handed back.
    QTest::newRow("text over the limit") << QStringList{"/logs/a.kss", "/logs/b.kss"} << 16
                                         << int(Outcome::SelectionTooLarge) << QString();
}

void ToolkitTest::dialogResult() {
    QFETCH(QStringList, paths);
    QFETCH(int, limit);
    QFETCH(int, outcome);
    QFETCH(QString, selection);
    const OpenDialogResult result = ResultFromPaths(paths, limit);
    QCOMPARE(int(result.outcome), outcome);
    QCOMPARE(result.selection, selection);
}

// A single row must still draw at least 9 pixels in one of the series colours, whether shown as a
// bar or as a line.
void ToolkitTest::chartShowsASingleRowAsBarAndAsLine() {
    // The line's colour, the bars' outline and their fill.
    const QList<QColor> series = {QColor(0, 64, 160), QColor(0, 64, 160).darker(130),
                                  QColor(70, 120, 200)};
    for (ChartKind kind : {ChartKind::Bar, ChartKind::Line}) {
        Chart chart;
        Load(chart, 1, kind);
        // grab renders the widget into a pixmap, so the count needs no screen capture.
        const QImage picture = chart.grab().toImage();
        int drawn = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                drawn += series.contains(picture.pixelColor(x, y));
            }
        }
        QVERIFY2(drawn >= 9, kind == ChartKind::Bar ? "bar" : "line");
    }
}

// With two rows, writes to rows 0, 3 and -1 are dropped, so row 1 keeps a value of 0.0 and no
// label.
void ToolkitTest::chartDropsWritesOutsideItsRows() {
    Chart chart;
    chart.SetRowCount(2);
    for (int row : {0, 3, -1}) {
        chart.SetCurrentRow(row);
        chart.SetCellValue(9.0);
        chart.SetRowLabel("x");
    }
    chart.SetCurrentRow(2);
    chart.SetCellValue(-1.5);
    chart.SetRowLabel("12:34");
    QCOMPARE(chart.CellValue(1), 0.0);
    QCOMPARE(chart.RowLabel(1), QString());
    QCOMPARE(chart.CellValue(2), -1.5);
    QCOMPARE(chart.RowLabel(2), "12:34");
    // Zero rows after a refresh leave no labelled rows at all.
    chart.SetRowCount(0);
    chart.Refresh();
    QCOMPARE(chart.RowCount(), 0);
    QVERIFY(chart.LabelledRows().isEmpty());
}

void ToolkitTest::chartThinsCategoryLabels_data() {
    QTest::addColumn<int>("rows");
    QTest::newRow("fewer rows than label places") << 5;
    QTest::newRow("one more than fits") << 14;
    QTest::newRow("a long pass") << 1000;
    QTest::newRow("a full table") << 32767;
}

// The chart is resized but not shown here, so the thinning is judged against the set width alone.
void ToolkitTest::chartThinsCategoryLabels() {
    QFETCH(int, rows);
    Chart chart;
    chart.resize(721, 265);
    chart.SetRowCount(rows);
    for (int row = 1; row <= rows; ++row) {
        chart.SetCurrentRow(row);
        chart.SetRowLabel(QString::number(row));
    }
    chart.Refresh();
    const QVector<int> labelled = chart.LabelledRows();
    QVERIFY(!labelled.isEmpty());
    QCOMPARE(labelled.front(), 1);
    // With 1000 rows a row is 0.721 pixels wide, so the last label may sit at most 90 rows before
    // row 1000 (65 / 0.721).
    const double pixelsPerRow = 721.0 / rows;
    for (qsizetype i = 1; i < labelled.size(); ++i) {
        const double gap = (labelled[i] - labelled[i - 1]) * pixelsPerRow;
        QVERIFY2(gap >= 45 || labelled[i] - labelled[i - 1] == 1,
                 qPrintable(QString("labels %1 px apart").arg(gap)));
    }
    // The labels reach across the axis rather than bunching at its start.
    QVERIFY((rows - labelled.back()) * pixelsPerRow <= 65);
}

void ToolkitTest::chartWheelZoomsAroundThePointer_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("kind");
    QTest::newRow("a full table of bars") << 32767 << int(ChartKind::Bar);
    QTest::newRow("a full table as a line") << 32767 << int(ChartKind::Line);
    QTest::newRow("a short pass") << 40 << int(ChartKind::Bar);
}

void ToolkitTest::chartWheelZoomsAroundThePointer() {
    QFETCH(int, rows);
    QFETCH(int, kind);
    Chart chart;
    Load(chart, rows, ChartKind(kind));
    // At rest the view spans every row, each centred on its whole number: 0.5 to rows + 0.5.
    const QCPRange all(0.5, rows + 0.5);
    QCOMPARE(chart.VisibleRows(), all);

    // A third of the way across the plot area, so zooming around the pointer can be told apart
    // from zooming around the centre.
    const QPoint at(chart.axisRect()->left() + chart.axisRect()->width() / 3, 100);
    const double keyAt = chart.xAxis->pixelToCoord(at.x());
    for (int step = 0; step < 60; ++step) {
        Wheel(chart, at, 1);
        const QCPRange view = chart.VisibleRows();
        QVERIFY(view.size() < all.size());
        QVERIFY(view.size() >= 5.0 - 1e-9);  // never fewer than five rows
        QVERIFY(view.lower >= all.lower - 1e-9 && view.upper <= all.upper + 1e-9);
        CheckLabels(chart);
        // QVERIFY inside CheckLabels returns only from that helper, so this check ends the loop at
        // the first failure instead of repeating it sixty times.
        if (QTest::currentTestFailed()) {
            return;
        }
    }
    // The row under the pointer stayed under it while the view was wider than the floor.
    QVERIFY(std::fabs(chart.xAxis->pixelToCoord(at.x()) - keyAt) < 1e-6 * rows);
    // Out past the whole range it stops at every row; a double-click brings it back at once.
    Wheel(chart, at, -400);
    // Four hundred notches outwards go past the full range, where the view stops.
    QCOMPARE(chart.VisibleRows(), all);
    Wheel(chart, at, 5);
    // A double-click after zooming in five notches restores every row in one step.
    QTest::mouseDClick(&chart, Qt::LeftButton, {}, at);
    QCOMPARE(chart.VisibleRows(), all);
    CheckLabels(chart);
    // A new load shows every row too.
    Wheel(chart, at, 5);
    // Setting the row count again and refreshing counts as a new load and drops the zoom.
    chart.SetRowCount(rows);
    chart.Refresh();
    QCOMPARE(chart.VisibleRows(), all);
}

void ToolkitTest::chartDragPansWithinTheRows() {
    Chart chart;
    Load(chart, 1000, ChartKind::Bar);
    const QPoint middle(chart.axisRect()->center());
    // Ten notches at the centre zoom in first, so there is room to pan.
    Wheel(chart, middle, 10);
    const QCPRange zoomed = chart.VisibleRows();
    // Dragging to the left brings later rows into view.
    QTest::mousePress(&chart, Qt::LeftButton, {}, middle);
    QTest::mouseMove(&chart, middle - QPoint(100, 0));
    QTest::mouseRelease(&chart, Qt::LeftButton, {}, middle - QPoint(100, 0));
    const QCPRange panned = chart.VisibleRows();
    // The view has moved towards later rows while keeping its width.
    QVERIFY(panned.lower > zoomed.lower);
    QVERIFY(std::fabs(panned.size() - zoomed.size()) < 1e-6);
    CheckLabels(chart);
    // Not past the last row.
    for (int i = 0; i < 20; ++i) {
        // Twenty drags of 300 pixels push far past the end; the view stops with its upper bound on
        // 1000.5 and its width unchanged.
        QTest::mousePress(&chart, Qt::LeftButton, {}, middle);
        QTest::mouseMove(&chart, middle - QPoint(300, 0));
        QTest::mouseRelease(&chart, Qt::LeftButton, {}, middle - QPoint(300, 0));
    }
    QCOMPARE(chart.VisibleRows().upper, 1000.5);
    QVERIFY(std::fabs(chart.VisibleRows().size() - zoomed.size()) < 1e-6);
}

void ToolkitTest::chartKeepsAZoomWhileRowsArrive() {
    Chart chart;
    Load(chart, 1000, ChartKind::Bar);
    Wheel(chart, chart.axisRect()->center(), 10);
    const QCPRange zoomed = chart.VisibleRows();
    // Ten notches at the centre leave a view narrower than half the rows that does not reach the
    // last one.
    QVERIFY(zoomed.size() < 500 && zoomed.upper < 1000);

    // Rows added live: a view in the middle stays where it is.
    chart.KeepViewOnNextLoad();
    // KeepViewOnNextLoad lasts for one load: this load keeps the middle view exactly, while the
    // third load below, made without it, shows all 1030 rows.
    Load(chart, 1010, ChartKind::Bar);
    QCOMPARE(chart.VisibleRows().lower, zoomed.lower);
    QCOMPARE(chart.VisibleRows().upper, zoomed.upper);

    // A view at the last row follows the newest rows.
    chart.ShowRows(1010.5 - zoomed.size(), 1010.5);
    // The view was first moved to end at 1010.5 with the same width, so this kept load slides it
    // to end at the new last row, 1020.5.
    chart.KeepViewOnNextLoad();
    Load(chart, 1020, ChartKind::Bar);
    QCOMPARE(chart.VisibleRows().upper, 1020.5);
    QVERIFY(std::fabs(chart.VisibleRows().size() - zoomed.size()) < 1e-6);

    // Any other load shows every row.
    Load(chart, 1030, ChartKind::Bar);
    QCOMPARE(chart.VisibleRows().lower, 0.5);
    QCOMPARE(chart.VisibleRows().upper, 1030.5);
}

void ToolkitTest::chartHoverFindsTheRow_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("bars") << int(ChartKind::Bar);
    QTest::newRow("line") << int(ChartKind::Line);
}

// Twenty rows hold values 1 to 10 (row 7 holds 8, row 9 holds 10), so a value of 10.8 lies above
// every bar and point.
void ToolkitTest::chartHoverFindsTheRow() {
    QFETCH(int, kind);
    Chart chart;
    Load(chart, 20, ChartKind(kind));
    chart.SetRowDescriber([](int row) { return QStringLiteral("row %1").arg(row); });
    // Maps a row and a value through both axes to the widget pixel they are drawn at, rounded.
    const auto pixel = [&chart](double row, double value) {
        return QPoint(qRound(chart.xAxis->coordToPixel(row)),
                      qRound(chart.yAxis->coordToPixel(value)));
    };
    // Row 7 holds 8: on its top (bar or point), and for bars halfway down as well.
    QCOMPARE(chart.RowAt(pixel(7, 8)), 7);
    QCOMPARE(chart.ToolTipAt(pixel(7, 8)), "row 7");
    // Half the height lies inside a bar but away from a line's point, so only bars find row 7
    // there.
    QCOMPARE(chart.RowAt(pixel(7, 4)), ChartKind(kind) == ChartKind::Bar ? 7 : 0);
    // Well above the bar or the point, and outside the plot: nothing.
    QCOMPARE(chart.RowAt(pixel(7, 10.8)), 0);
    QCOMPARE(chart.ToolTipAt(pixel(7, 10.8)), QString());
    QCOMPARE(chart.RowAt(QPoint(2, 2)), 0);
    // The chart's own tip stays where no row is.
    chart.setToolTip("graphical value");
    // A tool-tip event where no row is keeps the chart's own tip; one over row 7 shows the
    // describer's text instead.
    QHelpEvent beside(QEvent::ToolTip, pixel(7, 10.8), chart.mapToGlobal(pixel(7, 10.8)));
    QCoreApplication::sendEvent(&chart, &beside);
    QCOMPARE(QToolTip::text(), "graphical value");
    QHelpEvent on(QEvent::ToolTip, pixel(7, 8), chart.mapToGlobal(pixel(7, 8)));
    QCoreApplication::sendEvent(&chart, &on);
    QVERIFY2(QToolTip::text().contains("row 7"), qPrintable(QToolTip::text()));
    // Hiding the tip keeps it from carrying over into the next data row.
    QToolTip::hideText();
}

void ToolkitTest::chartLabelsTellSecondsAndDaysWhenNeeded_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("secondsApart");
    QTest::addColumn<double>("firstShown");  // 0: at rest, every row in view
    QTest::addColumn<double>("lastShown");
    QTest::addColumn<bool>("seconds");
    QTest::addColumn<bool>("days");
    // A pass of 60 beacons 10 s apart, labelled about every 50 s: minutes repeat.
    QTest::newRow("at rest, repeated minutes as they are")
        << 60 << 10 << 0.0 << 0.0 << false << false;
    // Rows 11 to 40 run from 12:01:46 to 12:06:36; labels about 50 s apart still repeat minutes in
    // that view, so seconds are added.
    QTest::newRow("zoomed in, repeated minutes gain seconds")
        << 60 << 10 << 10.5 << 40.5 << true << false;
    // One minute apart, every label's minute already differs, so seconds stay off.
    QTest::newRow("zoomed in, every minute its own") << 60 << 60 << 10.5 << 40.5 << false << false;
    // Hourly beacons over three days, starting 12:00.
    QTest::newRow("at rest, several days dated") << 72 << 3600 << 0.0 << 0.0 << false << true;
    // Rows 7 to 20 run from 18:00 to 07:00 the next day and cross midnight; rows 15 to 30 run from
    // 02:00 to 17:00 of one day and need no dates.
    QTest::newRow("zoomed across midnight") << 72 << 3600 << 6.5 << 20.5 << false << true;
    QTest::newRow("zoomed within one day") << 72 << 3600 << 14.5 << 30.5 << false << false;
}

// Row r lies (r - 1) × secondsApart after the 12:00:06 start; rows are labelled HH:mm, and the
// details give the chart the seconds and the day it may add.
void ToolkitTest::chartLabelsTellSecondsAndDaysWhenNeeded() {
    QFETCH(int, rows);
    QFETCH(int, secondsApart);
    QFETCH(double, firstShown);
    QFETCH(double, lastShown);
    QFETCH(bool, seconds);
    QFETCH(bool, days);
    const QDateTime start(QDate(2024, 5, 17), QTime(12, 0, 6), QTimeZone::utc());
    const auto time = [&](int row) { return start.addSecs(qint64(row - 1) * secondsApart); };
    Chart chart;
    chart.resize(721, 265);
    chart.show();
    // The details hand the chart each row's time with seconds and its day, for when minutes repeat
    // in view or the view spans more than one day.
    chart.SetRowLabelDetails([&](int row) {
        return RowLabelDetails{time(row).toString("HH:mm:ss"), time(row).toString("yyyy-MM-dd")};
    });
    chart.SetRowCount(rows);
    for (int row = 1; row <= rows; ++row) {
        chart.SetCurrentRow(row);
        chart.SetRowLabel(time(row).toString("HH:mm"));
    }
    chart.Refresh();
    if (firstShown > 0.0) {
        chart.ShowRows(firstShown, lastShown);
    }

    const QVector<int> labelled = chart.LabelledRows();
    QStringList expected;
    QString previousDay;
    // When dates are expected, the first label in view and the first label of each later day carry
    // the date on a line above the time.
    for (int row : labelled) {
        QString text = time(row).toString(seconds ? "HH:mm:ss" : "HH:mm");
        const QString day = time(row).toString("yyyy-MM-dd");
        if (days && day != previousDay) {
            text = day + '\n' + text;
        }
        previousDay = day;
        expected.append(text);
    }
    // ShownLabels is compared text for text, in the order of LabelledRows.
    QCOMPARE(chart.ShownLabels(), expected);
}

QTEST_MAIN(ToolkitTest)
#include "toolkit_test.moc"
