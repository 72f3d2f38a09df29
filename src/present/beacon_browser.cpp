// SPDX-License-Identifier: GPL-3.0-or-later
#include "beacon_browser.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "decimal_text.h"
#include "decode_capture_file.h"
#include "parameter_catalogue.h"
#include "parameter_format.h"

namespace keldar {

namespace {

constexpr float kBarPenWidth = 1.0f;
constexpr float kLinePenWidth = 100.0f;

// Characters 13 to 17 of a timestamp text such as "\t2024-05-17 12:34:56.789 UTC": the
// hour and minute.
constexpr std::size_t kLabelStart = 12;
constexpr std::size_t kLabelLength = 5;
// "YYYY-MM-DD HH:MM:SS" from character 2 on: 'd' a digit, anything else itself.
constexpr std::string_view kDateTimePattern = "dddd-dd-dd dd:dd:dd";
constexpr std::size_t kDateStart = 1;
constexpr std::size_t kDateLength = 10;
constexpr std::size_t kWithSecondsLength = 8;

}  // namespace

void InitParameterLabels(BrowserControls& controls) {
    for (const ParameterInfo& row : ParameterCatalogue()) {
        controls.SetSelectorCaption(row.index, row.caption);
    }
    for (const ParameterInfo& row : ParameterCatalogue()) {
        if (!row.unit.empty()) {
            controls.SetUnitCaption(row.index, row.unit);
        }
    }
}

std::string ChartRowLabel(const std::string& timestamp, int n) {
    if (timestamp.empty()) {
        return std::to_string(n);
    }
    if (timestamp.size() <= kLabelStart) {
        return std::string();
    }
    return timestamp.substr(kLabelStart, kLabelLength);
}

ChartRowTime ChartRowTimeOf(std::string_view timestamp) {
    if (timestamp.size() < kDateStart + kDateTimePattern.size()) {
        return {};
    }
    for (std::size_t i = 0; i < kDateTimePattern.size(); ++i) {
        const char c = timestamp[kDateStart + i];
        const bool fits =
            kDateTimePattern[i] == 'd' ? c >= '0' && c <= '9' : c == kDateTimePattern[i];
        if (!fits) {
            return {};
        }
    }
    return {std::string(timestamp.substr(kLabelStart, kWithSecondsLength)),
            std::string(timestamp.substr(kDateStart, kDateLength))};
}

double ChartValue(double v) {
    if (!std::isfinite(v)) {
        return v;  // its text reads back as no number: the value stays
    }
    // PlainDecimalText's digits, written into a buffer of its own: this runs for every beacon
    // of every plot, and a string for each would cost more than the conversion itself.
    char text[40];
    // A value whose shortest exact text has at most 15 significant digits reads back as
    // itself, and that text comes many times faster than one rounded to 15 digits.
    const char* end = std::to_chars(text, text + sizeof text, v).ptr;
    int digits = 0;  // from the first non-zero digit on, trailing zeros too
    for (const char* c = text; c != end && *c != 'e'; ++c) {
        if ((*c >= '1' && *c <= '9') || (*c == '0' && digits > 0)) {
            ++digits;
        }
    }
    if (digits <= kPlainSignificantDigits) {
        return v + 0.0;
    }
    end = std::to_chars(text, text + sizeof text, v + 0.0, std::chars_format::general,
                        kPlainSignificantDigits)
              .ptr;
    double value = v;
    std::from_chars(text, end, value);
    return value;
}

std::string LimitHover(int k, double v, LimitLevel level, const ParameterLimit& limit,
                       char separator) {
    const char* side = nullptr;
    std::optional<double> broken;
    switch (level) {
        case LimitLevel::Within:
            return {};
        case LimitLevel::RedLow:
            side = "below the red low";
            broken = limit.redLow;
            break;
        case LimitLevel::YellowLow:
            side = "below the yellow low";
            broken = limit.yellowLow;
            break;
        case LimitLevel::YellowHigh:
            side = "above the yellow high";
            broken = limit.yellowHigh;
            break;
        case LimitLevel::RedHigh:
            side = "above the red high";
            broken = limit.redHigh;
            break;
    }
    // The value as its box shows it; the limit as limits.ini gives it, never rounded.
    const ParameterInfo& parameter = Parameter(k);
    std::string unit;
    if (!parameter.unit.empty()) {
        unit.push_back(' ');
        unit.append(parameter.unit);
    }
    std::string hover(parameter.caption);
    hover += ' ';
    hover += FormatParameterValue(k, v, separator);
    hover += unit;
    hover += " is ";
    hover += side;
    hover += " limit ";
    hover += PlainDecimalText(broken.value_or(0), separator);
    hover += unit;
    return hover;
}

BeaconBrowser::BeaconBrowser(const DecodingState& state, BrowserControls& controls,
                             char decimalSeparator)
    : m_state(state), m_controls(controls), m_separator(decimalSeparator) {}

void BeaconBrowser::ShowBeacon(int n) {
    const BeaconRecord& record = m_state.Table.At(n);
    for (int k = 1; k <= kParameterCount; ++k) {
        m_controls.SetValueText(k, FormatParameterValue(k, record.Value(k), m_separator));
        const ParameterLimit& limit = m_limits.Of(k);
        if (limit.Any()) {
            const LimitLevel level = limit.Level(record.Value(k));
            m_controls.SetValueLimit(k, level,
                                     LimitHover(k, record.Value(k), level, limit, m_separator));
        }
    }
    m_controls.SetTimestampCaption(record.Timestamp);
}

void BeaconBrowser::OnScrollPositionChanged(int position) {
    m_controls.SetCounterText(CounterText(position, m_state.BeaconCount));
    if (position > 0) {
        ShowBeacon(position);
    }
}

void BeaconBrowser::OnParameterSelected(int k) {
    m_selectedParameter = static_cast<std::int16_t>(k);
    m_controls.SetFrameCaption(m_controls.SelectorCaption(k));
    for (int j = 0; j < kParameterControls; ++j) {
        if (j != k) {
            m_controls.SetValueBackColour(j, kValueBoxColour);
            m_controls.SetSelectorValue(j, false);
        }
    }
    m_controls.SetValueBackColour(k, kHighlightColour);
    PlotParameter(k);
}

void BeaconBrowser::PointAtResult() {
    // The grid shows beacon 1: the scroll bar and the counter say so, wherever they stood.
    m_controls.SetScrollMaximum(m_state.BeaconCount);
    m_controls.SetScrollPosition(1);
    m_controls.SetCounterText(CounterText(1, m_state.BeaconCount));
    m_controls.SelectParameter(1);
    ShowBeacon(1);
    PlotParameter(1);
}

void BeaconBrowser::PointAtNewBeacon() {
    const int count = m_state.BeaconCount;
    const int position = m_controls.ReadScrollPosition();
    // The newest beacon before this one, or no beacon at all yet: the grid follows.
    const bool following = position >= count - 1;
    m_controls.SetScrollMaximum(count);
    if (following) {
        m_controls.SetScrollPosition(count);
        m_controls.SetCounterText(CounterText(count, count));
        ShowBeacon(count);
    } else {
        m_controls.SetCounterText(CounterText(m_controls.ReadScrollPosition(), count));
    }
    if (m_selectedParameter < 1 || m_selectedParameter > kParameterCount) {
        m_controls.SelectParameter(1);
    }
}

void BeaconBrowser::OnBarsToggled() {
    PlotParameter(m_selectedParameter);
}

void BeaconBrowser::PlotParameter(int k) {
    const bool bars = m_controls.BarsTicked();
    ChartControl& chart = m_controls.Chart();
    chart.SetChartType(bars ? ChartType::Bar2d : ChartType::Line2d);
    chart.SetPenWidth(bars ? kBarPenWidth : kLinePenWidth);
    const bool isParameter = k >= 1 && k <= kParameterCount;
    m_plottedParameter = isParameter ? k : 0;
    const int rows = isParameter && m_state.BeaconCount > 0 ? m_state.BeaconCount : 0;
    chart.SetRowCount(rows);
    for (int i = 1; i <= rows; ++i) {
        const BeaconRecord& record = m_state.Table.At(i);
        chart.SetCurrentRow(i);
        chart.SetCellValue(ChartValue(record.Value(k)));
        chart.SetRowLabel(ChartRowLabel(record.Timestamp, i));
    }
}

ChartRowTime BeaconBrowser::ChartRowTimeDetails(int n) const {
    if (m_plottedParameter == 0 || n < 1 || n > m_state.BeaconCount) {
        return {};
    }
    return ChartRowTimeOf(m_state.Table.At(n).Timestamp);
}

std::string BeaconBrowser::ChartRowDescription(int n) const {
    if (m_plottedParameter == 0 || n < 1 || n > m_state.BeaconCount) {
        return std::string();
    }
    const BeaconRecord& record = m_state.Table.At(n);
    std::string text = "Beacon " + std::to_string(n) + "\n";
    // The timestamp as the label above the chart shows it, without the TAB in front and the
    // blanks and codes at its end.
    std::string_view timestamp = record.Timestamp;
    while (!timestamp.empty() && static_cast<unsigned char>(timestamp.front()) <= ' ') {
        timestamp.remove_prefix(1);
    }
    while (!timestamp.empty() && static_cast<unsigned char>(timestamp.back()) <= ' ') {
        timestamp.remove_suffix(1);
    }
    if (!timestamp.empty()) {
        text.append(timestamp);
        text += '\n';
    }
    const ParameterInfo& parameter = Parameter(m_plottedParameter);
    text.append(parameter.caption);
    text += ": ";
    text += FormatParameterValue(m_plottedParameter, record.Value(m_plottedParameter), m_separator);
    if (!parameter.unit.empty()) {
        text += ' ';
        text.append(parameter.unit);
    }
    return text;
}

}  // namespace keldar
