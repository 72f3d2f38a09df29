// The window toolkit on its own: option group, scroll bar, chart grid, file dialog answers,
// twips and colours.
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include "chart.h"
#include "file_dialog.h"
#include "option_group.h"
#include "scroll_bar.h"
#include "storage_controls.h"
#include "twips.h"

using namespace keldar::toolkit;

class ToolkitTest : public QObject {
    Q_OBJECT
private slots:
    void twipsAndColours();
    void optionGroupSelectsClearsThenClicks();
    void optionGroupClickOnSelectedButtonKeepsIt();
    void scrollBarDefaults();
    void scrollBarMaxBelowMinOffersBothPositions();
    void scrollBarNewMaxMovesValueAndRaisesChange();
    void scrollBarDragRaisesChangeOnlyOnRelease();
    void dialogResult_data();
    void dialogResult();
    void chartDropsWritesOutsideItsRows();
    void storageTextKeepsEveryByteAcrossBlocks();
    void chartThinsCategoryLabels_data();
    void chartThinsCategoryLabels();
};

void ToolkitTest::twipsAndColours() {
    QCOMPARE(Pixels(11280), 752);
    QCOMPARE(Pixels(7650), 510);
    QCOMPARE(TwipsRect(120, 2760, 11055, 4335), QRect(8, 184, 737, 289));
    // &H00BBGGRR: red in the lowest byte.
    QCOMPARE(ColourFromBgr(0x00C0FFFF), QColor(255, 255, 192));
    QCOMPARE(ColourFromBgr(0x00FF0000), QColor(0, 0, 255));
}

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
    group.SetValue(28, true);  // no such member
    QCOMPARE(clicks.size(), 3);
}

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
    QSignalSpy change(&bar, &ScrollBar::Change);
    bar.SetMax(5);
    QCOMPARE(bar.Value(), 5);
    QCOMPARE(change.size(), 1);
}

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
    QTest::newRow("root directory") << QStringList{"/a.kss", "/b.kss"} << 32767
                                    << int(Outcome::Chosen) << "/" + nul + "a.kss" + nul + "b.kss";
    // "/logs" NUL "a.kss" NUL "b.kss" is 17 characters.
    QTest::newRow("text at the limit")
        << QStringList{"/logs/a.kss", "/logs/b.kss"} << 17 << int(Outcome::Chosen)
        << "/logs" + nul + "a.kss" + nul + "b.kss";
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

void ToolkitTest::storageTextKeepsEveryByteAcrossBlocks() {
    StorageTextBox box;
    std::string expected;
    // Lines of every length up to past a block, with NUL and high bytes, in order.
    for (int n = 0; n < 3000; ++n) {
        std::string line(static_cast<std::size_t>(n * 701 % 1500), static_cast<char>(n % 256));
        if (n == 2999) {
            line.assign((1 << 20) + 5, 'x');  // longer than a block
        }
        box.Append(line);
        box.Append("\r\n");
        expected += line + "\r\n";
    }
    QVERIFY(box.Bytes() == expected);
    QCOMPARE(box.Text().size(), qsizetype(expected.size()));
    QCOMPARE(box.Text().back(), QChar(u'\n'));
}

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
    const double pixelsPerRow = 721.0 / rows;
    for (qsizetype i = 1; i < labelled.size(); ++i) {
        const double gap = (labelled[i] - labelled[i - 1]) * pixelsPerRow;
        QVERIFY2(gap >= 45 || labelled[i] - labelled[i - 1] == 1,
                 qPrintable(QString("labels %1 px apart").arg(gap)));
    }
    // The labels reach across the axis rather than bunching at its start.
    QVERIFY((rows - labelled.back()) * pixelsPerRow <= 65);
}

QTEST_MAIN(ToolkitTest)
#include "toolkit_test.moc"
