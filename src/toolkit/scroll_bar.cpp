// SPDX-License-Identifier: GPL-3.0-or-later
#include "scroll_bar.h"

#include <QProxyStyle>
#include <algorithm>

namespace keldar::toolkit {

namespace {

// Some desktop themes make a click into the track jump the thumb to the pointer. Here such a
// click always moves the value by one, as an arrow does, whatever the theme.
class TrackClickStepsStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* answer) const override {
        if (hint == SH_ScrollBar_LeftClickAbsolutePosition) {
            return 0;
        }
        return QProxyStyle::styleHint(hint, option, widget, answer);
    }
};

}  // namespace

ScrollBar::ScrollBar(QWidget* parent) : QScrollBar(Qt::Horizontal, parent) {
    auto* style = new TrackClickStepsStyle;
    style->setParent(this);
    setStyle(style);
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
