// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <qcustomplot.h>
#include <QString>
#include <QVector>
#include <array>
#include <functional>

namespace keldar::toolkit {

// Series over a UTC time axis (seconds since 1970), up to four at once, each in its own colour
// with a value axis of its own: the first on the left, the second on the right, the third and
// fourth beside them. A NaN value breaks a series' line.
//
// The wheel zooms the time axis around the pointer, or over a value axis that axis; dragging
// pans the time axis; a double-click shows everything. The time labels fit the span in view:
// dates when days are in view, HH:MM within a day, HH:MM:SS within minutes, always UTC.
class TimePlot : public QCustomPlot {
    Q_OBJECT
public:
    static constexpr int kMostTraces = 4;

    explicit TimePlot(QWidget* parent = nullptr);

    // Trace `slot` (0..3) shows `points` (sorted by time) under `label` in `colour`, its value
    // axis fitted to them.
    void SetTrace(int slot, const QString& label, const QColor& colour,
                  const QVector<QCPGraphData>& points);
    void RemoveTrace(int slot);
    bool HasTrace(int slot) const;
    QCPGraph* Trace(int slot) const { return m_traces[static_cast<std::size_t>(slot)]; }
    QCPAxis* ValueAxis(int slot) const { return m_valueAxes[static_cast<std::size_t>(slot)]; }

    // The whole span a double-click shows.
    void SetTimeSpan(double first, double last);
    QCPRange TimeSpan() const { return m_span; }
    QCPRange TimeInView() const { return xAxis->range(); }
    void ShowTime(double from, double to);
    void ShowEverything();
    // The date-time format of the time labels for the span in view.
    QString TimeLabelFormat() const;

    // The text shown when the pointer rests at a time; empty shows nothing.
    void SetDescriber(std::function<QString(double seconds)> describer);

signals:
    void TimeInViewChanged(const QCPRange& range);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void OnTimeRangeChanged(const QCPRange& range);
    QCPAxis* ValueAxisAt(const QPointF& position) const;

    std::array<QCPGraph*, kMostTraces> m_traces{};
    std::array<QCPAxis*, kMostTraces> m_valueAxes{};
    QSharedPointer<QCPAxisTickerDateTime> m_ticker;
    QCPRange m_span{0, 1};
    std::function<QString(double)> m_describe;
};

}  // namespace keldar::toolkit
