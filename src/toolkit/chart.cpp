#include "chart.h"

#include <QMetaObject>
#include <algorithm>
#include <cmath>

namespace keldar::toolkit {

namespace {

// About one category label per this many pixels: closer labels run into each other.
constexpr int kPixelsPerLabel = 55;

// A thick antialiased line through tens of thousands of points takes far longer to draw
// than the same line without antialiasing, and at that density the difference is not seen.
constexpr int kMostAntialiasedPoints = 2000;

// Pen widths in the chart's units per pixel: 100 gives a 4-pixel line.
constexpr float kPenUnitsPerPixel = 25.0f;

const QColor kSeriesColour(0, 64, 160);

// Width of one bar in rows: a small gap separates neighbouring bars.
constexpr double kBarWidth = 0.8;

}  // namespace

Chart::Chart(QWidget* parent) : QCustomPlot(parent) {
    m_ticker.reset(new QCPAxisTickerText);
    xAxis->setTicker(m_ticker);
    xAxis->setSubTicks(false);
    xAxis->grid()->setVisible(false);
    xAxis->setRange(0.5, 1.5);

    m_bars = new QCPBars(xAxis, yAxis);
    m_bars->setWidth(kBarWidth);
    m_bars->setBrush(QColor(70, 120, 200));
    m_line = new QCPGraph(xAxis, yAxis);
    m_line->setAdaptiveSampling(true);
    m_line->setLineStyle(QCPGraph::lsLine);
    m_line->setVisible(false);

    setPlottingHint(QCP::phCacheLabels, true);
    setPlottingHint(QCP::phFastPolylines, true);
    setNoAntialiasingOnDrag(true);
    SetPenWidth(m_penWidth);
    ApplyFont();
}

void Chart::ApplyFont() {
    // The axes keep the font they were made with unless told; they follow the widget's.
    for (QCPAxis* axis : {xAxis, yAxis}) {
        axis->setTickLabelFont(font());
        axis->setLabelFont(font());
    }
}

void Chart::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        ApplyFont();
        m_tickedWidth = -1;
        replot(rpQueuedReplot);
    }
    QCustomPlot::changeEvent(event);
}

int Chart::PenPixels(float width) {
    return std::max(1, static_cast<int>(std::lround(width / kPenUnitsPerPixel)));
}

void Chart::SetChartKind(ChartKind kind) {
    m_kind = kind;
    ScheduleRefresh();
}

void Chart::SetPenWidth(float width) {
    m_penWidth = width;
    ScheduleRefresh();
}

void Chart::SetRowCount(int rows) {
    const auto count = static_cast<std::size_t>(std::max(0, rows));
    m_values.resize(count, 0.0);
    m_labels.resize(count);
    ScheduleRefresh();
}

void Chart::SetCurrentRow(int row) {
    m_currentRow = row;
}

void Chart::SetCellValue(double value) {
    if (m_currentRow >= 1 && m_currentRow <= RowCount()) {
        m_values[static_cast<std::size_t>(m_currentRow - 1)] = value;
        ScheduleRefresh();
    }
}

void Chart::SetRowLabel(const QString& label) {
    if (m_currentRow >= 1 && m_currentRow <= RowCount()) {
        m_labels[static_cast<std::size_t>(m_currentRow - 1)] = label;
        m_tickedRows = -1;
        ScheduleRefresh();
    }
}

double Chart::CellValue(int row) const {
    return row >= 1 && row <= RowCount() ? m_values[static_cast<std::size_t>(row - 1)] : 0.0;
}

QString Chart::RowLabel(int row) const {
    return row >= 1 && row <= RowCount() ? m_labels[static_cast<std::size_t>(row - 1)] : QString();
}

void Chart::ScheduleRefresh() {
    if (m_refreshPending) {
        return;
    }
    m_refreshPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_refreshPending) {
                Refresh();
            }
        },
        Qt::QueuedConnection);
}

void Chart::Refresh() {
    m_refreshPending = false;
    const int rows = RowCount();
    QVector<double> keys(rows);
    QVector<double> values(rows);
    double low = 0.0;
    double high = 0.0;
    for (int i = 0; i < rows; ++i) {
        keys[i] = i + 1;
        values[i] = m_values[static_cast<std::size_t>(i)];
        if (i == 0 || values[i] < low) {
            low = values[i];
        }
        if (i == 0 || values[i] > high) {
            high = values[i];
        }
    }

    const bool bars = m_kind == ChartKind::Bar;
    QPen pen(bars ? kSeriesColour.darker(130) : kSeriesColour);
    pen.setWidth(PenPixels(m_penWidth));
    m_bars->setVisible(bars);
    m_line->setVisible(!bars);
    if (bars) {
        m_bars->setPen(pen);
        SetBarData(keys, values);
        m_line->data()->clear();
        // Bars stand on zero, so zero stays in view.
        low = std::min(low, 0.0);
        high = std::max(high, 0.0);
    } else {
        m_line->setPen(pen);
        m_line->setAntialiased(rows <= kMostAntialiasedPoints);
        m_line->setData(keys, values, true);
        m_bars->data()->clear();
    }

    if (high - low <= 0.0) {
        const double margin = std::max(1.0, std::fabs(high) * 0.1);
        low -= margin;
        high += margin;
    } else {
        const double margin = (high - low) * 0.05;
        low -= margin;
        high += margin;
    }
    yAxis->setRange(low, high);
    xAxis->setRange(0.5, std::max(rows, 1) + 0.5);
    UpdateTicks();
    replot();
}

void Chart::SetBarData(const QVector<double>& keys, const QVector<double>& values) {
    const auto rows = keys.size();
    const int columns = std::max(1, width());
    if (rows <= 2 * columns) {
        m_bars->setWidthType(QCPBars::wtPlotCoords);
        m_bars->setWidth(kBarWidth);
        m_bars->setData(keys, values, true);
        return;
    }
    // More bars than pixels: within one pixel column the bars cover each other, and what
    // shows is the tallest bar above zero and the deepest below it. Drawing just those two per
    // column gives the same picture at a fraction of the cost.
    QVector<double> columnKeys;
    QVector<double> columnValues;
    columnKeys.reserve(2 * columns);
    columnValues.reserve(2 * columns);
    const double rowsPerColumn = static_cast<double>(rows) / columns;
    for (int column = 0; column < columns; ++column) {
        const auto first = static_cast<qsizetype>(column * rowsPerColumn);
        const auto last = std::min(rows, static_cast<qsizetype>((column + 1) * rowsPerColumn));
        if (first >= last) {
            continue;
        }
        double highest = 0.0;
        double lowest = 0.0;
        for (qsizetype i = first; i < last; ++i) {
            highest = std::max(highest, values[i]);
            lowest = std::min(lowest, values[i]);
        }
        const double key = (keys[first] + keys[last - 1]) / 2.0;
        if (highest > 0.0 || lowest == 0.0) {
            columnKeys.append(key);
            columnValues.append(highest);
        }
        if (lowest < 0.0) {
            columnKeys.append(key);
            columnValues.append(lowest);
        }
    }
    m_bars->setWidthType(QCPBars::wtPlotCoords);
    m_bars->setWidth(rowsPerColumn);
    m_bars->setData(columnKeys, columnValues, true);
}

void Chart::UpdateTicks() {
    const int rows = RowCount();
    const int width = std::max(1, this->width());
    if (rows == m_tickedRows && width == m_tickedWidth) {
        return;
    }
    m_tickedRows = rows;
    m_tickedWidth = width;
    m_ticker->clear();
    if (rows == 0) {
        return;
    }
    const int most = std::max(1, width / kPixelsPerLabel);
    const int step = std::max(1, (rows + most - 1) / most);
    QMap<double, QString> ticks;
    for (int row = 1; row <= rows; row += step) {
        ticks.insert(row, m_labels[static_cast<std::size_t>(row - 1)]);
    }
    m_ticker->setTicks(ticks);
}

void Chart::resizeEvent(QResizeEvent* event) {
    UpdateTicks();
    QCustomPlot::resizeEvent(event);
}

QVector<int> Chart::LabelledRows() const {
    QVector<int> rows;
    for (auto it = m_ticker->ticks().cbegin(); it != m_ticker->ticks().cend(); ++it) {
        rows.append(static_cast<int>(it.key()));
    }
    return rows;
}

}  // namespace keldar::toolkit
