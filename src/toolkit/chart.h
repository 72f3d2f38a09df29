// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <qcustomplot.h>
#include <QSharedPointer>
#include <QString>
#include <QVector>
#include <functional>
#include <vector>

namespace keldar::toolkit {

enum class ChartKind { Bar, Line };

// What a row's label can add when the labels in view call for it; either may be empty.
struct RowLabelDetails {
    QString finer;  // the label told more finely ("12:34:56" for "12:34")
    QString day;    // the day the row belongs to ("2024-05-17")
};

// A one-series category chart that is written to cell by cell, like a data grid: the kind,
// the series' pen width, the row count, then for each row its value and its label. Rows are
// numbered from 1; a write to a row outside 1..RowCount() is dropped.
//
// Writes only change the grid. The drawing follows once, when the pending events are next
// handled (or at Refresh()), so a reload of 32767 rows costs one replot, not one per write.
// Of the row labels, the category axis shows one about every 55 pixels, picked by position.
//
// At rest the chart shows every row. The mouse wheel zooms the row axis around the pointer,
// dragging pans it, and a double-click (or any new load) shows every row again; the labels are
// picked anew for the rows in view. Resting on a bar or a point shows its row's description.
//
// With label details (SetRowLabelDetails): while zoomed in, when two labels in view would read
// the same, every label is told more finely; when the rows in view belong to several days, the
// first label of each day also names the day, on a line above it. At rest with one day in view
// the labels are the rows' own.
class Chart : public QCustomPlot {
    Q_OBJECT
public:
    explicit Chart(QWidget* parent = nullptr);

    void SetChartKind(ChartKind kind);
    // The series' pen width in the chart's own units: 1 is a hairline, 100 a heavy line.
    void SetPenWidth(float width);
    // New rows start with the value 0 and an empty label.
    void SetRowCount(int rows);
    void SetCurrentRow(int row);
    void SetCellValue(double value);
    void SetRowLabel(const QString& label);
    // The same from Latin-1 text; a row that already has this label is left as it is, so a
    // reload with the labels of the last one copies none.
    void SetRowLabel(QLatin1StringView label);

    ChartKind Kind() const { return m_kind; }
    float PenWidth() const { return m_penWidth; }
    int RowCount() const { return static_cast<int>(m_values.size()); }
    int CurrentRow() const { return m_currentRow; }
    double CellValue(int row) const;
    QString RowLabel(int row) const;

    // Brings the drawing up to date with the grid now, showing every row.
    void Refresh();
    // The rows whose labels the category axis shows, as of the last drawing.
    QVector<int> LabelledRows() const;
    // Their texts as shown, in the same order.
    QStringList ShownLabels() const;

    // The part of the row axis in view, in rows: every row is 1 wide and centred on its
    // number, so all of n rows are 0.5 to n + 0.5.
    QCPRange VisibleRows() const;
    // Shows these rows (kept within the rows there are) and redraws.
    void ShowRows(double first, double last);
    // Shows every row and redraws.
    void ShowAllRows();
    // The next load keeps a zoomed-in view instead of showing every row, for rows added as
    // they arrive: a view that reached the last row moves on with the new rows, any other stays.
    void KeepViewOnNextLoad() { m_keepView = true; }

    // The text that describes a row when the pointer rests on it (the beacon, its time, its
    // value). Plain text; without one the row's number and value are shown.
    void SetRowDescriber(std::function<QString(int row)> describer);
    // Where a row's label can tell more (its time with seconds, its day), read for the labelled
    // rows only, each time the labels are picked.
    void SetRowLabelDetails(std::function<RowLabelDetails(int row)> details);
    // The row whose bar or point lies under `position` (widget coordinates), or 0.
    int RowAt(QPoint position) const;
    // RowAt's row described, or an empty text.
    QString ToolTipAt(QPoint position) const;

    // Pen width in pixels for a pen width in the chart's units.
    static int PenPixels(float width);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void ScheduleRefresh();
    void UpdateTicks();
    // The texts of the labels on these rows, with the details the view calls for.
    QStringList LabelTexts(const QVector<int>& labelled, int firstInView, int lastInView) const;
    // Loads the bars of the rows in view: every row, or where there are more rows than pixel
    // columns the tallest and the deepest bar of each column.
    void UpdateBars();
    void OnRowRangeChanged(const QCPRange& range);
    QCPRange AllRows() const;
    void ApplyFont();

    ChartKind m_kind = ChartKind::Bar;
    float m_penWidth = 1.0f;
    int m_currentRow = 1;
    std::vector<double> m_values;  // row i at index i - 1
    std::vector<QString> m_labels;

    QCPBars* m_bars = nullptr;
    QCPGraph* m_line = nullptr;
    QSharedPointer<QCPAxisTickerText> m_ticker;
    bool m_refreshPending = false;
    bool m_settingRange = false;  // the chart itself is moving the row axis
    QCPRange m_shownRows;         // the row axis's range as last accepted
    QCPRange m_loadedRows;        // every row, as of the last load
    bool m_keepView = false;
    std::function<QString(int)> m_describeRow;
    std::function<RowLabelDetails(int)> m_labelDetails;
    int m_tickedRows = -1;  // row count the axis labels were last chosen for
    int m_tickedWidth = -1;
    QCPRange m_tickedRange;
};

}  // namespace keldar::toolkit
