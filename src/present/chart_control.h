// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

namespace keldar {

// The chart kinds the chart control knows by number.
enum class ChartType { Bar2d = 1, Line2d = 3 };

// The chart as the program writes to it: one data series over rows numbered from 1, each row
// with a value and a label. The chart is written to and never read back.
class ChartControl {
public:
    virtual ~ChartControl() = default;

    virtual void SetChartType(ChartType type) = 0;
    // Pen width of the series in the chart's units: 1 for the outline of bars, 100 for a line.
    virtual void SetPenWidth(float width) = 0;
    virtual void SetRowCount(int rows) = 0;
    virtual void SetCurrentRow(int row) = 0;
    // Value of the current row.
    virtual void SetCellValue(double value) = 0;
    // Label of the current row; each char is one Latin-1 character.
    virtual void SetRowLabel(std::string_view label) = 0;
};

}  // namespace keldar
