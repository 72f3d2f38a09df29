// SPDX-License-Identifier: GPL-3.0-or-later
#include "time_plot.h"

#include <QTimeZone>
#include <QToolTip>
#include <cmath>

namespace keldar::toolkit {

namespace {

// Spans in seconds, the unit of the time axis coordinates.
constexpr double kMinute = 60, kDay = 86400;
// However far the wheel zooms in, this much time stays in view.
constexpr double kShortestView = 10;
// One wheel notch zooms by this factor.
constexpr double kZoomPerNotch = 0.85;

}  // namespace

TimePlot::TimePlot(QWidget* parent) : QCustomPlot(parent) {
    // The ticker is kept in m_ticker so OnTimeRangeChanged can change its format later; labels are
    // computed in UTC.
    m_ticker.reset(new QCPAxisTickerDateTime);
    m_ticker->setTimeZone(QTimeZone::utc());
    xAxis->setTicker(m_ticker);
    // Slots 0 and 1 use the plot's own left and right axes, and slots 2 and 3 get added axes
    // beside them; all stay hidden until SetTrace shows one.
    m_valueAxes = {yAxis, yAxis2, axisRect()->addAxis(QCPAxis::atLeft),
                   axisRect()->addAxis(QCPAxis::atRight)};
    for (QCPAxis* axis : m_valueAxes) {
        axis->setVisible(false);
    }
    setInteractions(QCP::iRangeDrag);
    axisRect()->setRangeDrag(Qt::Horizontal);
    // Dragging moves only the time axis; the null vertical axis leaves value axes out of dragging.
    axisRect()->setRangeDragAxes(xAxis, nullptr);
    connect(xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
            &TimePlot::OnTimeRangeChanged);
    setPlottingHint(QCP::phFastPolylines, true);
    setNoAntialiasingOnDrag(true);
    // Called once directly so the label format matches the initial range before any range change
    // emits the signal.
    OnTimeRangeChanged(xAxis->range());
}

void TimePlot::SetTrace(int slot, const QString& label, const QColor& colour,
                        const QVector<QCPGraphData>& points) {
    // The old graph of the slot is removed first, so a slot never holds two graphs.
    RemoveTrace(slot);
    QCPAxis* axis = ValueAxis(slot);
    auto* graph = new QCPGraph(xAxis, axis);
    graph->setPen(QPen(colour, 1.5));
    graph->setName(label);
    graph->setAdaptiveSampling(true);
    graph->data()->set(points, true);
    m_traces[static_cast<std::size_t>(slot)] = graph;
    axis->setVisible(true);
    axis->setLabel(label);
    axis->setLabelColor(colour);
    axis->setTickLabelColor(colour);
    axis->setBasePen(QPen(colour));
    axis->setTickPen(QPen(colour));
    axis->setSubTickPen(QPen(colour));
    bool found = false;
    QCPRange range = graph->getValueRange(found);
    if (found) {
        // A flat series, every value 5, would give a zero-height axis; it is widened to 4..6, and
        // the 5% margin (0.1) then gives 3.9..6.1.
        if (range.size() == 0) {
            range = QCPRange(range.lower - 1, range.upper + 1);
        }
        const double margin = range.size() * 0.05;
        axis->setRange(range.lower - margin, range.upper + margin);
    }
    replot(rpQueuedReplot);
}

void TimePlot::RemoveTrace(int slot) {
    QCPGraph*& graph = m_traces[static_cast<std::size_t>(slot)];
    if (graph != nullptr) {
        removeGraph(graph);
        graph = nullptr;
    }
    ValueAxis(slot)->setVisible(false);
    replot(rpQueuedReplot);
}

bool TimePlot::HasTrace(int slot) const {
    return m_traces[static_cast<std::size_t>(slot)] != nullptr;
}

void TimePlot::SetTimeSpan(double first, double last) {
    // The stored span is at least kShortestView long: SetTimeSpan(100, 100) stores 100..110.
    m_span = QCPRange(first, std::max(last, first + kShortestView));
}

void TimePlot::ShowTime(double from, double to) {
    // A request narrower than kShortestView is widened around its middle: ShowTime(100, 102) shows
    // 96..106.
    if (to - from < kShortestView) {
        const double middle = (from + to) / 2;
        from = middle - kShortestView / 2;
        to = middle + kShortestView / 2;
    }
    xAxis->setRange(from, to);
    replot(rpQueuedReplot);
}

void TimePlot::ShowEverything() {
    // A 1% margin keeps the first and last points off the edges; value axes are refitted only when
    // their range is non-zero, so a flat trace keeps its axis.
    const double margin = m_span.size() * 0.01;
    ShowTime(m_span.lower - margin, m_span.upper + margin);
    for (int slot = 0; slot < kMostTraces; ++slot) {
        if (HasTrace(slot)) {
            bool found = false;
            QCPRange range = Trace(slot)->getValueRange(found);
            if (found && range.size() > 0) {
                const double valueMargin = range.size() * 0.05;
                ValueAxis(slot)->setRange(range.lower - valueMargin, range.upper + valueMargin);
            }
        }
    }
    replot(rpQueuedReplot);
}

QString TimePlot::TimeLabelFormat() const {
    return m_ticker->dateTimeFormat();
}

void TimePlot::OnTimeRangeChanged(const QCPRange& range) {
    const double span = range.size();
    QString format;
    // Four days or more shows dates only, one to four days shows date and time on two lines, ten
    // minutes to a day shows HH:mm, and anything shorter adds seconds.
    if (span >= 4 * kDay) {
        format = QStringLiteral("yyyy-MM-dd");
    } else if (span >= kDay) {
        format = QStringLiteral("yyyy-MM-dd\nHH:mm");
    } else if (span >= 10 * kMinute) {
        format = QStringLiteral("HH:mm");
    } else {
        format = QStringLiteral("HH:mm:ss");
    }
    m_ticker->setDateTimeFormat(format);
    // Emitted after the format is set, so listeners calling TimeLabelFormat see the one for this
    // range.
    emit TimeInViewChanged(range);
}

QCPAxis* TimePlot::ValueAxisAt(const QPointF& position) const {
    for (QCPAxis* axis : m_valueAxes) {
        // Hidden axes, those of empty slots, never take the wheel; a negative selectTest result
        // means the point misses the axis.
        if (axis->visible() && axis->selectTest(position, false) >= 0) {
            return axis;
        }
    }
    return nullptr;
}

void TimePlot::wheelEvent(QWheelEvent* event) {
    // angleDelta counts eighths of a degree, 120 per standard notch; a purely horizontal wheel
    // gives 0 and the event passes on.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0) {
        event->ignore();
        return;
    }
    // One notch forward shrinks the range to 85%; one notch back (notches -1) widens it by 1/0.85,
    // about 118%.
    const double factor = std::pow(kZoomPerNotch, notches);
    const QPointF at = event->position();
    if (QCPAxis* axis = ValueAxisAt(at)) {
        axis->scaleRange(factor, axis->pixelToCoord(at.y()));
    } else if (axisRect()->rect().contains(at.toPoint())) {
        const double centre = xAxis->pixelToCoord(at.x());
        QCPRange range = xAxis->range();
        // The time under the pointer stays put: with range 0..100, the pointer at 40 and factor
        // 0.85, the new range is 6..91.
        const double lower = centre - (centre - range.lower) * factor;
        const double upper = centre + (range.upper - centre) * factor;
        // A zoom that would show less than kShortestView is dropped, not clamped, yet the event is
        // still accepted.
        if (upper - lower >= kShortestView) {
            xAxis->setRange(lower, upper);
        }
    } else {
        event->ignore();
        return;
    }
    event->accept();
    replot(rpQueuedReplot);
}

void TimePlot::mouseDoubleClickEvent(QMouseEvent* event) {
    // QCustomPlot still handles the double-click before the view is reset.
    QCustomPlot::mouseDoubleClickEvent(event);
    ShowEverything();
}

void TimePlot::SetDescriber(std::function<QString(double seconds)> describer) {
    m_describe = std::move(describer);
}

bool TimePlot::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        QString text;
        // Text comes from the describer only while the pointer is inside the plot area, for the
        // time under it.
        if (m_describe && axisRect()->rect().contains(help->pos())) {
            text = m_describe(xAxis->pixelToCoord(help->pos().x()));
        }
        if (text.isEmpty()) {
            QToolTip::hideText();
            // The event is consumed here either way; an empty text also hides a tooltip left from
            // an earlier position.
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), text, this);
        }
        return true;
    }
    return QCustomPlot::event(event);
}

}  // namespace keldar::toolkit
