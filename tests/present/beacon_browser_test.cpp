// SPDX-License-Identifier: GPL-3.0-or-later
// The beacon browser through a fake set of controls: what it writes to the grid, the counter,
// the scroll bar and the chart after a pass, per beacon received live, and as the user
// scrolls or picks a parameter.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "beacon_browser.h"
#include "decoding_state.h"

namespace keldar {
namespace {

// One chart row as the fake records it: the value and label last written while that row was
// current.
struct ChartRow {
    double value = 0;
    std::string label;
};

// Records what the browser writes to the chart. Rows are numbered from 1 through SetCurrentRow,
// and each cell or label write lands in the row last made current.
class FakeChart : public ChartControl {
public:
    ChartType type = ChartType::Line2d;
    float penWidth = 0;
    std::vector<ChartRow> rows;

    void SetChartType(ChartType t) override { type = t; }
    void SetPenWidth(float width) override { penWidth = width; }
    // Assigning replaces every row with an empty one, so each redraw starts from blank values and
    // labels. A count of 0 leaves no rows, which is how the chart is emptied for the template
    // selector.
    void SetRowCount(int count) override { rows.assign(static_cast<std::size_t>(count), {}); }
    void SetCurrentRow(int row) override { m_row = row; }
    void SetCellValue(double value) override { Row().value = value; }
    void SetRowLabel(std::string_view label) override { Row().label = label; }

private:
    // Maps the 1-based current row to the vector's index, e.g. row 3 to rows[2]. at() throws
    // std::out_of_range for row 0 or a row past the count, so such a write fails the test.
    ChartRow& Row() { return rows.at(static_cast<std::size_t>(m_row - 1)); }
    int m_row = 1;
};

// Controls that behave as the window's do: the scroll bar (1..maximum) reports a moved
// position, and selecting a selector that was not selected runs the browser's click handling.
class FakeControls : public BrowserControls {
public:
    // Must point at the browser before any scroll move or selection happens, since Move and
    // SelectParameter call back into it; the fixture's constructor sets it.
    BeaconBrowser* browser = nullptr;
    std::map<int, std::string> captions, units, values;
    std::map<int, std::uint32_t> backColours;
    // Holds the level and hover text last written for each parameter. Entries stay between
    // ShowBeacon calls, so the limit test can count how many parameters were ever marked.
    std::map<int, std::pair<LimitLevel, std::string>> limitMarks;
    std::map<int, bool> selected;
    std::string timestamp, counter, frameCaption;
    bool bars = true;
    // Starts at 1 with a maximum of 32767 until the browser sets a maximum.
    int position = 1;
    int maximum = 32767;
    FakeChart chart;

    void SetSelectorCaption(int k, std::string_view c) override { captions[k] = c; }
    std::string SelectorCaption(int k) const override {
        const auto found = captions.find(k);
        return found != captions.end() ? found->second : std::string();
    }
    void SetSelectorValue(int k, bool on) override { selected[k] = on; }
    void SetUnitCaption(int k, std::string_view unit) override { units[k] = unit; }
    void SetValueText(int k, std::string_view text) override { values[k] = text; }
    void SetValueBackColour(int k, std::uint32_t bgr) override { backColours[k] = bgr; }
    void SetValueLimit(int k, LimitLevel level, std::string_view hover) override {
        limitMarks[k] = {level, std::string(hover)};
    }
    void SetTimestampCaption(std::string_view text) override { timestamp = text; }
    void SetCounterText(std::string_view text) override { counter = text; }
    void SetFrameCaption(std::string_view caption) override { frameCaption = caption; }
    bool BarsTicked() const override { return bars; }
    ChartControl& Chart() override { return chart; }
    int ReadScrollPosition() const override { return position; }
    // A maximum below 1 is raised to 1, and a position past the new maximum is pulled back to it,
    // which is reported like a user's move. With position 5 and a new maximum of 3, Move(3) calls
    // OnScrollPositionChanged(3); with position 2 nothing is reported.
    void SetScrollMaximum(int max) override {
        maximum = std::max(max, 1);
        Move(std::min(position, maximum));
    }
    // Clamping to 1..maximum means position 0 can never reach the browser through this path, so
    // the scrolling test calls OnScrollPositionChanged(0) directly.
    void SetScrollPosition(int p) override { Move(std::clamp(p, 1, maximum)); }
    // Only a selector that was off triggers the browser's click handling, so reselecting the
    // current parameter does nothing. operator[] treats an unseen k as off.
    void SelectParameter(int k) override {
        if (!selected[k]) {
            selected[k] = true;
            browser->OnParameterSelected(k);
        }
    }

    // Counts the selectors that are on, which lets a test check that exactly one is selected.
    int SelectedCount() const {
        return static_cast<int>(std::count_if(selected.begin(), selected.end(),
                                              [](const auto& entry) { return entry.second; }));
    }

private:
    // The position is stored before the callback, so a browser reading ReadScrollPosition inside
    // OnScrollPositionChanged sees the new value. Moving to the same position reports nothing.
    void Move(int p) {
        if (p != position) {
            position = p;
            browser->OnScrollPositionChanged(p);
        }
    }
};

// The members are built in order (state, then controls, then the browser), so the browser gets
// both by reference. The ',' separator is why the expected texts read "6,10 V" and "4,13".
class BeaconBrowserTest : public ::testing::Test {
protected:
    BeaconBrowserTest() { controls.browser = &browser; }

    // Stores beacon n with parameter 1 ("Cmds since boot") at `commands`.
    void Store(int n, double commands, std::string stamp = {}) {
        // Each test writes only parameter 1 and the timestamp. An empty stamp stands for a beacon
        // that has no timestamp.
        BeaconRecord& record = state.Table.Entry(n);
        record.Values[1] = commands;
        record.Timestamp = std::move(stamp);
        // The count follows the last beacon stored, so Store(1), Store(2) and Store(3) leave a
        // count of 3, and storing 1..4 again brings a count of 5 back down to 4.
        state.BeaconCount = static_cast<std::int16_t>(n);
    }

    DecodingState state;
    FakeControls controls;
    BeaconBrowser browser{state, controls, ','};
};

TEST_F(BeaconBrowserTest, StartUpLabelsCaptionEverySelectorAndNoTemplate) {
    InitParameterLabels(controls);
    // Selectors 1..27 each get a caption, and selector 0 (the template) gets none.
    EXPECT_EQ(controls.captions.size(), 27u);
    EXPECT_EQ(controls.captions.count(0), 0u);
    EXPECT_EQ(controls.captions[1], "Cmds since boot");
    EXPECT_EQ(controls.units.count(1), 0u);  // no empty unit is written
    EXPECT_EQ(controls.units[20], "deg");
}

// Shows what the browser writes after a pass with three beacons: one timestamped, one without a
// timestamp, and one with a timestamp too short to read a time from.
TEST_F(BeaconBrowserTest, ResultOfAPassShowsBeaconOneAndPlotsParameterOne) {
    InitParameterLabels(controls);
    Store(1, 11, "\t2024-05-17 12:34:56 UTC");
    Store(2, 12);
    Store(3, 13, "short");
    // An earlier pass left the bar at 2. After the new maximum of 3 the position would stay at 2,
    // so only the browser's own reset brings it back to 1.
    controls.position = 2;  // where an earlier pass left it

    browser.PointAtResult();

    EXPECT_EQ(controls.maximum, 3);
    EXPECT_EQ(controls.position, 1);
    EXPECT_EQ(controls.counter, "#1 / 3");
    EXPECT_EQ(browser.SelectedParameter(), 1);
    EXPECT_EQ(controls.SelectedCount(), 1);
    EXPECT_EQ(controls.frameCaption, "Cmds since boot");
    // The selected parameter's value box is highlighted and the others keep the plain colour.
    EXPECT_EQ(controls.backColours[1], kHighlightColour);
    EXPECT_EQ(controls.backColours[2], kValueBoxColour);
    EXPECT_EQ(controls.values[1], "11");
    EXPECT_EQ(controls.timestamp, "\t2024-05-17 12:34:56 UTC");
    ASSERT_EQ(controls.chart.rows.size(), 3u);
    EXPECT_EQ(controls.chart.type, ChartType::Bar2d);
    EXPECT_EQ(controls.chart.penWidth, 1.0f);
    // rows[1] is chart row 2, i.e. beacon 2, holding its parameter 1 value of 12.
    EXPECT_EQ(controls.chart.rows[1].value, 12);
    // The timestamp yields its hour and minute as the label, while the description below keeps the
    // whole text without the leading tab.
    EXPECT_EQ(controls.chart.rows[0].label, "12:34");
    EXPECT_EQ(controls.chart.rows[1].label, "2");  // no timestamp: the beacon number
    EXPECT_EQ(controls.chart.rows[2].label, "");   // too short for hour and minute
    EXPECT_EQ(browser.ChartRowDescription(1),
              "Beacon 1\n2024-05-17 12:34:56 UTC\nCmds since boot: 11");
}

TEST_F(BeaconBrowserTest, ScrollingShowsTheBeaconAndTheCounter) {
    Store(1, 11);
    Store(2, 12);
    browser.PointAtResult();

    // This goes through Move, so the browser hears the change and shows beacon 2.
    controls.SetScrollPosition(2);
    EXPECT_EQ(controls.counter, "#2 / 2");
    EXPECT_EQ(controls.values[1], "12");

    // A position outside 1..count updates only the counter; the grid keeps beacon 2's value of 12.
    browser.OnScrollPositionChanged(0);  // the counter only: there is no beacon 0
    EXPECT_EQ(controls.counter, "#0 / 2");
    EXPECT_EQ(controls.values[1], "12");
}

// When a new beacon arrives, the maximum always grows to the new count. The position follows only
// if it was already at the newest beacon.
TEST_F(BeaconBrowserTest, NewBeaconsAreFollowedUnlessTheUserScrolledAway) {
    struct Case {
        const char* name;
        int positionBefore;  // with 4 beacons stored before the new one
        int positionAfter;
        const char* counter;
        const char* shown;  // parameter 1 in the grid
    };
    const Case cases[] = {
        {"at the newest", 4, 5, "#5 / 5", "15"},
        {"scrolled back", 2, 2, "#2 / 5", "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case stores beacons 1..4 again, which resets the count from the previous case's 5
        // to 4.
        for (int n = 1; n <= 4; ++n) {
            Store(n, 10 + n);
        }
        browser.PointAtResult();
        controls.SetScrollPosition(c.positionBefore);
        Store(5, 15);

        // In the first case the position moves from 4 to 5. In the second it stays at 2, yet the
        // counter's total becomes 5.
        browser.PointAtNewBeacon();

        EXPECT_EQ(controls.maximum, 5);
        EXPECT_EQ(controls.position, c.positionAfter);
        EXPECT_EQ(controls.counter, c.counter);
        EXPECT_EQ(controls.values[1], c.shown);
    }
}

// With no pass before, the first live beacon still gets parameter 1 selected and shown.
TEST_F(BeaconBrowserTest, FirstBeaconReceivedSelectsParameterOne) {
    Store(1, 11);
    browser.PointAtNewBeacon();
    EXPECT_EQ(browser.SelectedParameter(), 1);
    EXPECT_EQ(controls.values[1], "11");
    EXPECT_EQ(controls.counter, "#1 / 1");
}

TEST_F(BeaconBrowserTest, ParameterChoiceAndBarsDecideThePlot) {
    InitParameterLabels(controls);
    Store(1, 11);
    Store(2, 12);
    browser.PointAtResult();

    // Unticking bars redraws as a line chart with pen width 100 and keeps one row per beacon.
    controls.bars = false;
    browser.OnBarsToggled();
    EXPECT_EQ(controls.chart.type, ChartType::Line2d);
    EXPECT_EQ(controls.chart.penWidth, 100.0f);
    EXPECT_EQ(controls.chart.rows.size(), 2u);

    // The template selector names no parameter: the chart is emptied, nothing described.
    browser.OnParameterSelected(0);
    // Selecting parameter 0 clears every row, and row descriptions then come back empty.
    EXPECT_TRUE(controls.chart.rows.empty());
    EXPECT_EQ(browser.ChartRowDescription(1), "");
    EXPECT_EQ(controls.backColours[0], kHighlightColour);
    EXPECT_EQ(controls.backColours[1], kValueBoxColour);
}

// Limits apply only to parameters named in the parsed text. A "-" leaves that limit unset, so
// "Cmds since boot" has only a yellow high limit of 100.
TEST_F(BeaconBrowserTest, ValuesOutsideALimitAreMarkedAndNamed) {
    Store(1, 11);
    browser.ShowBeacon(1);
    EXPECT_TRUE(controls.limitMarks.empty()) << "no limits, no marks";

    std::vector<LimitProblem> problems;
    // Going by the cases, the four numbers are red low, yellow low, yellow high and red high. The
    // hover texts print values with two decimals and the ',' separator, and limits as written.
    browser.SetLimits(
        ParameterLimits::Parse("Battery Voltage = 6.2 6.6 8.3 8.5\n"
                               "Cmds since boot = - - 100 -\n",
                               problems));
    ASSERT_TRUE(problems.empty());
    const struct {
        double volts;
        LimitLevel level;
        std::string hover;
    } cases[] = {
        {6.1, LimitLevel::RedLow, "Battery Voltage 6,10 V is below the red low limit 6,2 V"},
        {6.25, LimitLevel::YellowLow, "Battery Voltage 6,25 V is below the yellow low limit 6,6 V"},
        {7.0, LimitLevel::Within, ""},
        {8.5, LimitLevel::YellowHigh,
         "Battery Voltage 8,50 V is above the yellow high limit 8,3 V"},
        {9.0, LimitLevel::RedHigh, "Battery Voltage 9,00 V is above the red high limit 8,5 V"},
    };
    for (const auto& c : cases) {
        // Parameter 6 is the battery voltage. At exactly 8.5, equal to the red high limit, the
        // value counts only as yellow high, so red needs a value strictly beyond the red limit.
        state.Table.Entry(1).Values[6] = c.volts;
        browser.ShowBeacon(1);
        EXPECT_EQ(controls.limitMarks[6].first, c.level) << c.volts;
        EXPECT_EQ(controls.limitMarks[6].second, c.hover);
    }
    // A parameter with only some limits set, and the ones without limits, never marked.
    EXPECT_EQ(controls.limitMarks[1].first, LimitLevel::Within);
    // 101 is above 100. Parameter 1 is printed as a whole number with no unit.
    Store(1, 101);
    browser.ShowBeacon(1);
    EXPECT_EQ(controls.limitMarks[1].first, LimitLevel::YellowHigh);
    EXPECT_EQ(controls.limitMarks[1].second,
              "Cmds since boot 101 is above the yellow high limit 100");
    // Only the two parameters with limits (1 and 6) were ever marked.
    EXPECT_EQ(controls.limitMarks.size(), 2u);
}

}  // namespace
}  // namespace keldar
