// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QScrollBar>

namespace keldar::toolkit {

// A horizontal scroll bar with the range rules the browser relies on: Min 1, Value 1 and a
// default Max of 32767; arrow and track clicks move the value by 1. Change follows every
// change of the value: an arrow or track click, a released thumb (not the drag itself), a
// change by code, and a new Max that moves the value into range. A Max below Min offers
// every position between the two (after Max 0: the positions 0 and 1).
class ScrollBar : public QScrollBar {
    Q_OBJECT
public:
    static constexpr int kDefaultMax = 32767;

    explicit ScrollBar(QWidget* parent = nullptr);

    int Value() const { return value(); }
    void SetValue(int v) { setValue(v); }
    int Min() const { return m_min; }
    int Max() const { return m_max; }
    void SetMin(int min);
    void SetMax(int max);

signals:
    void Change();

private:
    void ApplyRange();

    int m_min = 1;
    int m_max = kDefaultMax;
};

}  // namespace keldar::toolkit
