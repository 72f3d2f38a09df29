#include "scroll_bar.h"

#include <algorithm>

namespace keldar::toolkit {

ScrollBar::ScrollBar(QWidget* parent) : QScrollBar(Qt::Horizontal, parent) {
    // The value changes only when the thumb is released, never while it is dragged.
    setTracking(false);
    setSingleStep(1);
    setPageStep(1);
    ApplyRange();
    setValue(m_min);
    connect(this, &QAbstractSlider::valueChanged, this, &ScrollBar::Change);
}

void ScrollBar::SetMin(int min) {
    m_min = min;
    ApplyRange();
}

void ScrollBar::SetMax(int max) {
    m_max = max;
    ApplyRange();
}

void ScrollBar::ApplyRange() {
    // Qt keeps the value inside the range and reports a value it had to move.
    setRange(std::min(m_min, m_max), std::max(m_min, m_max));
}

}  // namespace keldar::toolkit
