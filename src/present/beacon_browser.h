// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "chart_control.h"
#include "decoding_state.h"
#include "parameter_limits.h"

namespace keldar {

// Back colours of the value boxes, as &H00BBGGRR.
constexpr std::uint32_t kValueBoxColour = 0x00FFFFFF;   // white
constexpr std::uint32_t kHighlightColour = 0x00C0FFFF;  // pale yellow: the selected parameter

// Number of selectors, value boxes and unit labels: index 0 is the off-screen template,
// 1..27 the parameters.
constexpr int kParameterControls = 28;

// The main window's controls as the browser and the chart loading use them. Texts are byte
// strings, one Latin-1 character per char.
class BrowserControls {
public:
    virtual ~BrowserControls() = default;

    // Parameter selector k: its caption and whether it is selected.
    virtual void SetSelectorCaption(int k, std::string_view caption) = 0;
    virtual std::string SelectorCaption(int k) const = 0;
    virtual void SetSelectorValue(int k, bool selected) = 0;
    virtual void SetUnitCaption(int k, std::string_view unit) = 0;  // unit label k
    virtual void SetValueText(int k, std::string_view text) = 0;    // value box k
    virtual void SetValueBackColour(int k, std::uint32_t bgr) = 0;
    // Value box k's mark of a value outside a limit (Within: none) and what it says on hover.
    virtual void SetValueLimit(int k, LimitLevel level, std::string_view hover) = 0;
    virtual void SetTimestampCaption(std::string_view text) = 0;  // above the chart
    virtual void SetCounterText(std::string_view text) = 0;       // "#p / count"
    virtual void SetFrameCaption(std::string_view caption) = 0;   // the chart frame's title
    virtual bool BarsTicked() const = 0;                          // check box "B"
    virtual ChartControl& Chart() = 0;
    // The beacon scroll bar. Setting its maximum or position runs its Change when the
    // position moves.
    virtual int ReadScrollPosition() const = 0;
    virtual void SetScrollMaximum(int maximum) = 0;
    virtual void SetScrollPosition(int position) = 0;
    // Selects parameter k's selector, which runs its click handling when that changes the
    // selection.
    virtual void SelectParameter(int k) = 0;
};

// Writes the catalogue's captions into parameter selectors 1..27 and its units into the unit
// labels of the rows that have one. Nothing at index 0 and no empty unit is written.
void InitParameterLabels(BrowserControls& controls);

// What a row's label can add when the labels in view call for it: the time with seconds
// (characters 13 to 20, "12:34:56") and the day (characters 2 to 11, "2024-05-17"). Both are
// empty unless the timestamp text reads "<any character>YYYY-MM-DD HH:MM:SS" from its start.
struct ChartRowTime {
    std::string withSeconds;
    std::string day;
};
ChartRowTime ChartRowTimeOf(std::string_view timestamp);

// The beacon browser and the chart loading: shows one beacon of the table, follows the scroll
// bar and the parameter selectors, and plots the selected parameter over all stored beacons.
// It reads the decoding state as it stands, also in the middle of a decode pass.
class BeaconBrowser {
public:
    // `decimalSeparator` is the one of the user's number settings.
    BeaconBrowser(const DecodingState& state, BrowserControls& controls, char decimalSeparator);

    // The limits the value boxes are marked against; none by default. Without any limit no
    // box is ever marked.
    void SetLimits(const ParameterLimits& limits) { m_limits = limits; }

    // Fills the value boxes and the timestamp label from table entry n, whatever it holds;
    // a number outside the table shows an empty entry. With limits, each box is marked with
    // the limit its value breaks (LimitHover).
    void ShowBeacon(int n);

    // The beacon scroll bar's Change: counter "#p / count", then beacon p when p > 0.
    void OnScrollPositionChanged(int position);

    // Selector k became selected: records it, titles the chart frame, highlights its value
    // box (every other box white, every other selector cleared) and plots it.
    void OnParameterSelected(int k);

    // Check box "B" was toggled: plots the selected parameter again as bars or as a line.
    void OnBarsToggled();

    // Loads the chart with parameter k of beacons 1..BeaconCount: bars (pen width 1) when
    // "B" is ticked, else a line (pen width 100). Each row's label is characters 13 to 17
    // of the beacon's timestamp text, or the beacon number when that text is empty. A k that
    // names no parameter (0 before any selection, or the template selector) loads no rows:
    // the chart is emptied rather than left showing a parameter that is no longer selected.
    void PlotParameter(int k);

    // After a decode pass: the scroll bar's maximum at the beacon count and its position at 1,
    // the counter "#1 / count", parameter 1 selected, beacon 1 shown and parameter 1 plotted,
    // so that the counter, the scroll bar and the grid name the same beacon.
    void PointAtResult();

    // After each beacon received live: the counter and the scroll bar's maximum follow the
    // count, and the grid moves on to the newest beacon unless the user has scrolled away
    // from the newest one. Selects parameter 1 when none is selected yet; replotting the
    // chart is left to the caller, which may bundle several beacons into one plot.
    void PointAtNewBeacon();

    std::int16_t SelectedParameter() const { return m_selectedParameter; }

    // What the chart says of its row n when the pointer rests on it: the beacon number, the
    // beacon's timestamp text (when it has one) and the plotted parameter's value as its value
    // box shows it, with its unit. Lines end with LF; empty when no parameter is plotted.
    std::string ChartRowDescription(int n) const;

    // The time details of chart row n's timestamp (ChartRowTimeOf); empty when no parameter is
    // plotted or n is not a stored beacon.
    ChartRowTime ChartRowTimeDetails(int n) const;

private:
    const DecodingState& m_state;
    BrowserControls& m_controls;
    char m_separator;
    ParameterLimits m_limits;
    std::int16_t m_selectedParameter = 0;
    int m_plottedParameter = 0;  // 0: the chart holds no parameter
};

// What value box k says on hover of value v that breaks a limit at `level`, the numbers as the
// box shows them: "Battery Voltage 6.1 V is below the red low limit 6.2 V". Empty for Within.
std::string LimitHover(int k, double v, LimitLevel level, const ParameterLimit& limit,
                       char separator);

// The row label for a beacon with this timestamp text stored as beacon n.
std::string ChartRowLabel(const std::string& timestamp, int n);

// The value handed to the chart: v as its plain decimal text of at most 15 significant
// digits would read back.
double ChartValue(double v);

}  // namespace keldar
