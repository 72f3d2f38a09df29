// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <array>
#include <memory>
#include <vector>

#include "beacon_browser.h"

class QAction;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QMenu;
class QPushButton;
class QWidget;

namespace keldar {

namespace toolkit {
class Chart;
class OptionButton;
class OptionButtonGroup;
class PictureBox;
class ScrollBar;
}  // namespace toolkit

class ChartBridge;
class StatusLine;

// The main window's controls: builds them into the window at their design places, names them,
// gives them their fonts and colours, and is what the browser and the chart loading write to.
// It holds no program state and connects nothing; the window wires the controls to commands.
// At the design size every control is at its design place; a larger window gives the chart
// the extra width and height and the status line the extra width, the grid and the buttons
// keep their places (the bottom bar stays at the bottom, the counter and the scroll bar at
// the right).
class MainView : public BrowserControls {
public:
    // The inner area below the menu bar at the design size, in twips.
    static constexpr int kInnerWidth = 11280;
    static constexpr int kInnerHeight = 7650;

    // Builds the controls and menus into `window`, which owns them from then on.
    explicit MainView(QMainWindow& window);
    ~MainView() override;

    // The controls are found by their object names (QObject::findChild):
    // - the grid, parameter K = 1..27: parameterSelectorK, valueBoxK, unitLabelK;
    // - innerArea, chartFrame, chart, barsCheckBox, timestampLabel, menuRule;
    // - the bottom bar: screenshotButton, statusLine, counter, beaconScrollBar;
    // - never shown: screenshotCanvas;
    // - menus: fileMenu, openAction, historyAction, receiveAction, stopReceivingAction,
    // frameLogAction,
    //   exitAction, tlmFileMenu, writeCsvAction, writeTlmAction, infoAction.
    // The object name of grid control `role` ("parameterSelector", "valueBox", "unitLabel")
    // of parameter k.
    static QString GridControlName(const char* role, int k);

    // The inner area's smallest size, the design size, in pixels.
    static QSize DesignInnerSize();

    // Grid controls of parameter k (1..27); nullptr for any other k.
    toolkit::OptionButton* Selector(int k) const;
    QLineEdit* ValueBox(int k) const;
    QLabel* UnitLabel(int k) const;

    // Empties the value boxes of parameters 1..27.
    void ClearValueBoxes();
    // The selectors' captions at the largest font size at which all of them show whole.
    void FitSelectorCaptions();
    // Places the controls for the inner area's size; the screenshot canvas lies over all of it.
    void Arrange();

    // BrowserControls: what the browser and the chart loading write.
    void SetSelectorCaption(int k, std::string_view caption) override;
    std::string SelectorCaption(int k) const override;
    void SetSelectorValue(int k, bool selected) override;
    void SetUnitCaption(int k, std::string_view unit) override;
    void SetValueText(int k, std::string_view text) override;
    void SetValueBackColour(int k, std::uint32_t bgr) override;
    void SetValueLimit(int k, LimitLevel level, std::string_view hover) override;
    void SetTimestampCaption(std::string_view text) override;
    void SetFrameCaption(std::string_view caption) override;
    bool BarsTicked() const override;
    ChartControl& Chart() override;
    void SetCounterText(std::string_view text) override;
    int ReadScrollPosition() const override;
    void SetScrollMaximum(int maximum) override;
    void SetScrollPosition(int position) override;
    void SelectParameter(int k) override;

    QMainWindow& window;
    QWidget* inner = nullptr;
    toolkit::OptionButtonGroup* parameterSelectors = nullptr;
    toolkit::Chart* chart = nullptr;
    QGroupBox* chartFrame = nullptr;
    QCheckBox* barsCheckBox = nullptr;
    QLabel* timestampLabel = nullptr;
    QFrame* menuRule = nullptr;
    QPushButton* screenshotButton = nullptr;
    StatusLine* statusLine = nullptr;
    QLineEdit* counter = nullptr;
    toolkit::ScrollBar* beaconScrollBar = nullptr;
    toolkit::PictureBox* screenshotCanvas = nullptr;
    QMenu* fileMenu = nullptr;
    QAction* openAction = nullptr;
    QAction* historyAction = nullptr;
    QAction* receiveAction = nullptr;
    QAction* stopReceivingAction = nullptr;
    QAction* frameLogAction = nullptr;
    QAction* exitAction = nullptr;
    QMenu* tlmFileMenu = nullptr;
    QAction* writeCsvAction = nullptr;
    QAction* writeTlmAction = nullptr;
    QAction* infoAction = nullptr;

private:
    void SetUpWindow();
    void BuildGrid();
    void BuildChart();
    void BuildBottomBar();
    void BuildMenus();
    void NameControls();

    // How a control follows a larger inner area.
    enum Follow : unsigned {
        kStays = 0,
        kTakesWidth = 1,
        kTakesHeight = 2,
        kFollowsRight = 4,
        kFollowsBottom = 8,
    };
    struct Placement {
        QWidget* widget;
        QRect design;  // its geometry at the design size
        unsigned follow;
    };
    // Records the control's present geometry as its design place.
    void Place(QWidget* widget, unsigned follow);

    std::vector<Placement> m_placements;
    std::array<QLineEdit*, kParameterControls> m_valueBoxes{};
    std::array<QLabel*, kParameterControls> m_unitLabels{};
    std::unique_ptr<ChartBridge> m_chartBridge;
};

// The text of a byte string as the window shows it: one Latin-1 character per byte.
QString Latin1(std::string_view bytes);

}  // namespace keldar
