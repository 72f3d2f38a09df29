// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <array>
#include <memory>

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
class StorageListBox;
class StorageTextBox;
}  // namespace toolkit

class ChartBridge;

// The main window's controls: builds them into the window at their design places, names them,
// gives them their fonts and colours, and is what the browser and the chart loading write to.
// It holds no program state and connects nothing; the window wires the controls to commands.
class MainView : public BrowserControls {
public:
    static constexpr int kInnerWidth = 11280;  // twips
    static constexpr int kInnerHeight = 7650;  // twips

    // Builds the controls and menus into `window`, which owns them from then on.
    explicit MainView(QMainWindow& window);
    ~MainView() override;

    // The controls are found by their object names (QObject::findChild):
    // - the grid, parameter K = 1..27: parameterSelectorK, valueBoxK, unitLabelK, and their
    //   off-screen templates parameterSelectorTemplate, valueBoxTemplate, unitLabelTemplate;
    // - innerArea, chartFrame, chart, barsCheckBox, timestampLabel, menuRule;
    // - the bottom bar: screenshotButton, statusLine, counter, beaconScrollBar;
    // - never shown: frameLog, beaconLog, hexDump, screenshotCanvas;
    // - menus: fileMenu, openAction, receiveAction, stopReceivingAction, exitAction,
    //   tlmFileMenu, writeCsvAction, writeTlmAction, infoAction.
    // The object name of grid control `role` ("parameterSelector", "valueBox", "unitLabel")
    // of parameter k, 0 naming the template.
    static QString GridControlName(const char* role, int k);

    // Grid controls of parameter k, 0 naming the template; nullptr for any other k.
    toolkit::OptionButton* Selector(int k) const;
    QLineEdit* ValueBox(int k) const;
    QLabel* UnitLabel(int k) const;

    // Empties the value boxes of parameters 1..27.
    void ClearValueBoxes();
    // The selectors' captions at the largest font size at which all of them show whole.
    void FitSelectorCaptions();
    // The screenshot canvas lies over the whole inner area.
    void FitScreenshotCanvas();
    // The logs the window keeps of what it decodes (byte strings, as the decode pass gives them).
    void AppendFrameLog(std::string_view line);
    void AppendBeaconLog(std::string_view line);
    void AppendHexDump(std::string_view line);  // the line and CR LF

    // BrowserControls: what the browser and the chart loading write.
    void SetSelectorCaption(int k, std::string_view caption) override;
    std::string SelectorCaption(int k) const override;
    void SetSelectorValue(int k, bool selected) override;
    void SetUnitCaption(int k, std::string_view unit) override;
    void SetValueText(int k, std::string_view text) override;
    void SetValueBackColour(int k, std::uint32_t bgr) override;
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
    QLineEdit* statusLine = nullptr;
    QLineEdit* counter = nullptr;
    toolkit::ScrollBar* beaconScrollBar = nullptr;
    toolkit::StorageListBox* beaconLog = nullptr;
    toolkit::StorageListBox* frameLog = nullptr;
    toolkit::StorageTextBox* hexDump = nullptr;
    toolkit::PictureBox* screenshotCanvas = nullptr;
    QMenu* fileMenu = nullptr;
    QAction* openAction = nullptr;
    QAction* receiveAction = nullptr;
    QAction* stopReceivingAction = nullptr;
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
    void BuildStorage();
    void BuildMenus();
    void NameControls();

    std::array<QLineEdit*, kParameterControls> m_valueBoxes{};
    std::array<QLabel*, kParameterControls> m_unitLabels{};
    std::unique_ptr<ChartBridge> m_chartBridge;
};

// The text of a byte string as the window shows it: one Latin-1 character per byte.
QString Latin1(std::string_view bytes);

}  // namespace keldar
