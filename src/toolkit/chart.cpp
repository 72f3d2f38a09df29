// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart.h"

#include <QHelpEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QSet>
#include <QToolTip>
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

// However far the wheel zooms in, this many rows stay in view.
constexpr double kFewestRowsInView = 5.0;

// Bars narrower than this many pixels per row are drawn without antialiasing: their soft edges
// could not be seen, and antialiased filling of thousands of them takes most of a replot.
constexpr double kFewestPixelsPerAntialiasedRow = 4.0;

// How close (pixels) the pointer must come to a point or a bar to describe its row.
constexpr double kHoverPixels = 6.0;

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

    // The wheel and dragging move the row axis only; the value axis keeps its range.
    setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    axisRect()->setRangeDrag(Qt::Horizontal);
    axisRect()->setRangeZoom(Qt::Horizontal);
    connect(xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
            &Chart::OnRowRangeChanged);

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
        ScheduleRefresh();
    }
}

void Chart::SetRowLabel(QLatin1StringView label) {
    if (m_currentRow >= 1 && m_currentRow <= RowCount()) {
        QString& kept = m_labels[static_cast<std::size_t>(m_currentRow - 1)];
        if (kept != label) {
            kept = label;
        }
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
    // The labels are picked anew for every load: their texts or their details may have changed.
    m_tickedRows = -1;
    const int rows = RowCount();
    double low = 0.0;
    double high = 0.0;
    for (int i = 0; i < rows; ++i) {
        const double value = m_values[static_cast<std::size_t>(i)];
        if (i == 0 || value < low) {
            low = value;
        }
        if (i == 0 || value > high) {
            high = value;
        }
    }

    const bool bars = m_kind == ChartKind::Bar;
    QPen pen(bars ? kSeriesColour.darker(130) : kSeriesColour);
    pen.setWidth(PenPixels(m_penWidth));
    m_bars->setVisible(bars);
    m_line->setVisible(!bars);
    if (bars) {
        m_bars->setPen(pen);
        m_line->data()->clear();
        // Bars stand on zero, so zero stays in view.
        low = std::min(low, 0.0);
        high = std::max(high, 0.0);
    } else {
        QVector<double> keys(rows);
        QVector<double> values(rows);
        for (int i = 0; i < rows; ++i) {
            keys[i] = i + 1;
            values[i] = m_values[static_cast<std::size_t>(i)];
        }
        m_line->setPen(pen);
        // A line through one point draws nothing: that point gets a dot of its own.
        m_line->setScatterStyle(rows == 1 ? QCPScatterStyle(QCPScatterStyle::ssDisc, pen.color(),
                                                            pen.color(), 2.0 * pen.widthF() + 4)
                                          : QCPScatterStyle(QCPScatterStyle::ssNone));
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
    // Every new load shows every row, unless the rows only grew and the view is to be kept.
    const QCPRange before = m_shownRows;
    const QCPRange loadedBefore = m_loadedRows;
    const bool zoomed = m_keepView && before.size() < loadedBefore.size();
    m_keepView = false;
    m_loadedRows = AllRows();
    m_settingRange = true;
    xAxis->setRange(AllRows());
    m_settingRange = false;
    m_shownRows = AllRows();
    if (zoomed) {
        const bool atTheEnd = before.upper >= loadedBefore.upper - 1.0;
        // Kept within the rows by OnRowRangeChanged.
        xAxis->setRange(atTheEnd ? QCPRange(AllRows().upper - before.size(), AllRows().upper)
                                 : before);
    }
    UpdateBars();
    UpdateTicks();
    replot();
}

QCPRange Chart::AllRows() const {
    return QCPRange(0.5, std::max(RowCount(), 1) + 0.5);
}

QCPRange Chart::VisibleRows() const {
    return xAxis->range();
}

void Chart::ShowRows(double first, double last) {
    xAxis->setRange(first, last);  // OnRowRangeChanged keeps it within the rows
    replot();
}

void Chart::ShowAllRows() {
    ShowRows(AllRows().lower, AllRows().upper);
}

void Chart::OnRowRangeChanged(const QCPRange& range) {
    if (m_settingRange) {
        return;
    }
    const QCPRange all = AllRows();
    const double fewest = std::min(kFewestRowsInView, all.size());
    QCPRange kept = range;
    if (kept.size() < fewest) {
        // Widened about the point the zoom kept still (the pointer), which divides the old and
        // the new range in the same proportion.
        double share = 0.5;
        const double shrunk = m_shownRows.size() - range.size();
        if (shrunk > 0.0) {
            share = std::clamp((range.lower - m_shownRows.lower) / shrunk, 0.0, 1.0);
        }
        const double pivot = range.lower + share * range.size();
        kept = QCPRange(pivot - share * fewest, pivot + (1.0 - share) * fewest);
    }
    if (kept.size() >= all.size()) {
        kept = all;
    } else if (kept.lower < all.lower) {
        kept = QCPRange(all.lower, all.lower + kept.size());
    } else if (kept.upper > all.upper) {
        kept = QCPRange(all.upper - kept.size(), all.upper);
    }
    if (kept.lower != range.lower || kept.upper != range.upper) {
        m_settingRange = true;
        xAxis->setRange(kept);
        m_settingRange = false;
    }
    m_shownRows = kept;
    UpdateBars();
    UpdateTicks();
}

void Chart::UpdateBars() {
    if (m_kind != ChartKind::Bar) {
        return;
    }
    const int rows = RowCount();
    const QCPRange view = xAxis->range();
    const int first = std::clamp(static_cast<int>(std::ceil(view.lower)), 1, std::max(rows, 1));
    const int last = std::clamp(static_cast<int>(std::floor(view.upper)), 0, rows);
    const int count = std::max(0, last - first + 1);
    const int columns = std::max(1, width());
    QVector<double> keys;
    QVector<double> values;
    const bool wide = columns >= kFewestPixelsPerAntialiasedRow * std::max(1, count);
    m_bars->setAntialiased(wide);
    m_bars->setAntialiasedFill(wide);
    if (count <= 2 * columns) {
        // One bar per row; the rows just outside the view show the edges of their bars.
        const int from = std::max(1, first - 1);
        const int to = std::min(rows, last + 1);
        keys.reserve(std::max(0, to - from + 1));
        values.reserve(keys.capacity());
        for (int row = from; row <= to; ++row) {
            keys.append(row);
            values.append(m_values[static_cast<std::size_t>(row - 1)]);
        }
        m_bars->setWidthType(QCPBars::wtPlotCoords);
        m_bars->setWidth(kBarWidth);
        m_bars->setData(keys, values, true);
        return;
    }
    // More bars than pixels: within one pixel column the bars cover each other, and what
    // shows is the tallest bar above zero and the deepest below it. Drawing just those two per
    // column gives the same picture at a fraction of the cost.
    keys.reserve(2 * columns);
    values.reserve(2 * columns);
    const double rowsPerColumn = static_cast<double>(count) / columns;
    for (int column = 0; column < columns; ++column) {
        const auto begin = static_cast<int>(column * rowsPerColumn);
        const int end = std::min(count, static_cast<int>((column + 1) * rowsPerColumn));
        if (begin >= end) {
            continue;
        }
        double highest = 0.0;
        double lowest = 0.0;
        for (int i = begin; i < end; ++i) {
            const double value =
                m_values[static_cast<std::size_t>(first) - 1 + static_cast<std::size_t>(i)];
            highest = std::max(highest, value);
            lowest = std::min(lowest, value);
        }
        const double key = first + (begin + end - 1) / 2.0;
        if (highest > 0.0 || lowest == 0.0) {
            keys.append(key);
            values.append(highest);
        }
        if (lowest < 0.0) {
            keys.append(key);
            values.append(lowest);
        }
    }
    m_bars->setWidthType(QCPBars::wtPlotCoords);
    m_bars->setWidth(rowsPerColumn);
    m_bars->setData(keys, values, true);
}

void Chart::UpdateTicks() {
    const int rows = RowCount();
    const int width = std::max(1, this->width());
    const QCPRange view = xAxis->range();
    if (rows == m_tickedRows && width == m_tickedWidth && view == m_tickedRange) {
        return;
    }
    m_tickedRows = rows;
    m_tickedWidth = width;
    m_tickedRange = view;
    m_ticker->clear();
    if (rows == 0) {
        return;
    }
    const int first = std::clamp(static_cast<int>(std::ceil(view.lower)), 1, rows);
    const int last = std::clamp(static_cast<int>(std::floor(view.upper)), first, rows);
    const int most = std::max(1, width / kPixelsPerLabel);
    const int step = std::max(1, (last - first + 1 + most - 1) / most);
    // Labels sit on rows 1, 1 + step, 1 + 2 step...: while the view pans they stay on their
    // rows instead of sliding to new ones.
    const int firstLabelled = 1 + (first - 1 + step - 1) / step * step;
    QVector<int> labelled;
    for (int row = firstLabelled; row <= last; row += step) {
        labelled.append(row);
    }
    const QStringList texts = LabelTexts(labelled, first, last);
    QMap<double, QString> ticks;
    for (qsizetype i = 0; i < labelled.size(); ++i) {
        ticks.insert(labelled[i], texts[i]);
    }
    m_ticker->setTicks(ticks);
}

QStringList Chart::LabelTexts(const QVector<int>& labelled, int firstInView, int lastInView) const {
    QStringList texts;
    texts.reserve(labelled.size());
    for (int row : labelled) {
        texts.append(m_labels[static_cast<std::size_t>(row - 1)]);
    }
    if (!m_labelDetails) {
        return texts;
    }
    QVector<RowLabelDetails> details;
    details.reserve(labelled.size());
    for (int row : labelled) {
        details.append(m_labelDetails(row));
    }

    // Zoomed in, labels that repeat would read as if the view stood still between them.
    const bool zoomed = xAxis->range().size() < AllRows().size() - 1e-9;
    if (zoomed && QSet<QString>(texts.cbegin(), texts.cend()).size() < texts.size()) {
        for (qsizetype i = 0; i < texts.size(); ++i) {
            if (!details[i].finer.isEmpty()) {
                texts[i] = details[i].finer;
            }
        }
    }

    // The same times on different days would read as one day: each day's first label says it.
    QSet<QString> days;
    for (const RowLabelDetails& detail : details) {
        days.insert(detail.day);
    }
    days.insert(m_labelDetails(firstInView).day);
    days.insert(m_labelDetails(lastInView).day);
    days.remove(QString());
    if (days.size() > 1) {
        QString previous;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const QString& day = details[i].day;
            if (!day.isEmpty() && day != previous) {
                texts[i] = day + u'\n' + texts[i];
                previous = day;
            }
        }
    }
    return texts;
}

void Chart::mouseDoubleClickEvent(QMouseEvent* event) {
    QCustomPlot::mouseDoubleClickEvent(event);
    ShowAllRows();
}

void Chart::SetRowDescriber(std::function<QString(int row)> describer) {
    m_describeRow = std::move(describer);
}

void Chart::SetRowLabelDetails(std::function<RowLabelDetails(int row)> details) {
    m_labelDetails = std::move(details);
    m_tickedRows = -1;
}

int Chart::RowAt(QPoint position) const {
    const int rows = RowCount();
    if (rows == 0 || !axisRect()->rect().contains(position)) {
        return 0;
    }
    // The rows drawn within a few pixels of the pointer's column.
    const double key = xAxis->pixelToCoord(position.x());
    const double rowsPerPixel = xAxis->range().size() / std::max(1, axisRect()->width());
    const bool bars = m_kind == ChartKind::Bar;
    const double reach =
        bars ? std::max(kBarWidth / 2.0, rowsPerPixel) : std::max(0.5, kHoverPixels * rowsPerPixel);
    const int from = std::max(1, static_cast<int>(std::ceil(key - reach)));
    const int to = std::min(rows, static_cast<int>(std::floor(key + reach)));
    const double pointer = yAxis->pixelToCoord(position.y());
    int found = 0;
    double best = 0.0;
    for (int row = from; row <= to; ++row) {
        const double value = m_values[static_cast<std::size_t>(row - 1)];
        if (bars) {
            // On the bar: between zero and its value, give or take a pixel or two.
            const double slack = kHoverPixels / 2.0 * std::fabs(yAxis->range().size()) /
                                 std::max(1, axisRect()->height());
            const double top = std::max(value, 0.0) + slack;
            const double bottom = std::min(value, 0.0) - slack;
            // Of the bars that cover each other, the one drawn is the longest.
            if (pointer <= top && pointer >= bottom && (found == 0 || std::fabs(value) > best)) {
                found = row;
                best = std::fabs(value);
            }
        } else {
            const double dx = xAxis->coordToPixel(row) - position.x();
            const double dy = yAxis->coordToPixel(value) - position.y();
            const double distance = std::hypot(dx, dy);
            if (distance <= kHoverPixels && (found == 0 || distance < best)) {
                found = row;
                best = distance;
            }
        }
    }
    return found;
}

QString Chart::ToolTipAt(QPoint position) const {
    const int row = RowAt(position);
    if (row == 0) {
        return QString();
    }
    if (m_describeRow) {
        return m_describeRow(row);
    }
    return QStringLiteral("%1: %2").arg(row).arg(CellValue(row));
}

bool Chart::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = ToolTipAt(help->pos());
        if (!text.isEmpty()) {
            // Escaped: a capture's timestamp text must not be read as markup.
            QString html = text.toHtmlEscaped();
            html.replace(u'\n', QStringLiteral("<br>"));
            QToolTip::showText(
                help->globalPos(),
                QStringLiteral("<p style='white-space:pre'>") + html + QStringLiteral("</p>"), this,
                QRect(help->pos(), QSize(1, 1)));
            return true;
        }
        // Beside the bars and points: the chart's own tip.
    }
    return QCustomPlot::event(event);
}

void Chart::resizeEvent(QResizeEvent* event) {
    UpdateTicks();
    QCustomPlot::resizeEvent(event);
}

QStringList Chart::ShownLabels() const {
    return QStringList(m_ticker->ticks().cbegin(), m_ticker->ticks().cend());
}

QVector<int> Chart::LabelledRows() const {
    QVector<int> rows;
    for (auto it = m_ticker->ticks().cbegin(); it != m_ticker->ticks().cend(); ++it) {
        rows.append(static_cast<int>(it.key()));
    }
    return rows;
}

}  // namespace keldar::toolkit
