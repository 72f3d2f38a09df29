#pragma once

#include <QMainWindow>
#include <QString>
#include <array>
#include <memory>

#include "beacon_browser.h"
#include "decoding_state.h"
#include "window_operations.h"

class QAction;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace keldar {

namespace toolkit {
class Chart;
class FileDialogAdapter;
class MessageBoxAdapter;
class OptionButton;
class OptionButtonGroup;
class PictureBox;
class ScrollBar;
class StorageListBox;
class StorageTextBox;
}  // namespace toolkit

class ChartBridge;

// What the main window takes from outside. Tests answer the dialogs in place of the user and
// point the window at a directory of their own.
struct WindowServices {
    toolkit::FileDialogAdapter* fileDialog = nullptr;  // nullptr: Qt's file dialog
    toolkit::MessageBoxAdapter* messageBox = nullptr;  // nullptr: Qt's message box
    QString programDirectory;                          // empty: the program's own directory
};

// The program's working window, Form1: the parameter grid, the chart, the bottom bar, the
// storage controls outside the visible area and the menus. Constructing it runs its start-up
// (Load); the decode pass reaches it through its WindowOperations.
class MainWindow : public QMainWindow, public WindowOperations, private BrowserControls {
    Q_OBJECT
public:
    static constexpr int kInnerWidth = 11280;  // twips
    static constexpr int kInnerHeight = 7650;  // twips

    explicit MainWindow(const WindowServices& services = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The controls, by their design names. Indexed controls take 0 (the template) to 27.
    toolkit::OptionButtonGroup* Option1Group() const { return m_option1; }
    toolkit::OptionButton* Option1(int k) const;
    QLineEdit* Text1(int k) const;
    QLabel* Label2(int k) const;
    QGroupBox* Frame1() const { return m_frame1; }
    toolkit::Chart* MSChart1() const { return m_chart1; }
    QCheckBox* Check1() const { return m_check1; }
    QLabel* Label1() const { return m_label1; }
    QFrame* Line1() const { return m_line1; }
    QPushButton* Command1() const { return m_command1; }
    QLineEdit* Text4() const { return m_text4; }
    QLineEdit* Text2() const { return m_text2; }
    toolkit::ScrollBar* HScroll1() const { return m_hscroll1; }
    toolkit::StorageListBox* List1() const { return m_list1; }
    toolkit::StorageListBox* List2() const { return m_list2; }
    toolkit::StorageListBox* List3() const { return m_list3; }
    toolkit::StorageTextBox* Text5() const { return m_text5; }
    toolkit::PictureBox* Picture2() const { return m_picture2; }
    QMenu* MnuFile() const { return m_mnuFile; }
    QAction* MenuFileOpen() const { return m_menuFileOpen; }
    QAction* MenuFileExit() const { return m_menuFileExit; }
    QMenu* MnuSettings() const { return m_mnuSettings; }
    QAction* MnuInfo() const { return m_mnuInfo; }

    // The inner area below the menu bar, where every control lies (the screenshot's source).
    QWidget* InnerArea() const { return m_inner; }

    // Program state.
    const DecodingState& State() const { return m_state; }
    std::int16_t SelectedParameter() const { return m_browser.SelectedParameter(); }
    const QString& CurrentFile() const { return m_currentFile; }
    const QString& ImagePath() const { return m_imagePath; }
    // True while the Open command is decoding its queue.
    bool Decoding() const { return m_decoding; }

    // The decode pass's window operations.
    void ClearValueBoxes() override;
    void SetBusyCursor(bool on) override;
    KeptLogs LogsKept() const override { return kAllLogs; }
    void AppendFrameLog(std::string_view line) override;
    void AppendBeaconLog(std::string_view line) override;
    void AppendHexDump(std::string_view line) override;
    bool PumpEvents() override;
    int ReadScrollPosition() override;
    void SetCounterText(std::string_view text) override;
    void SetScrollMaximum(int maximum) override;
    void SelectParameter(int k) override;
    void ShowBeacon(int n) override;
    void PlotParameter(int k) override;

public slots:
    void OnMenuFileOpen();
    void OnMenuFileExit();
    // Opens the Info window, or brings the open one to the front.
    void OnMenuInfo();
    // The screenshot of the inner area into ImagePath, then its PNG copy.
    void OnCommand1Click();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // BrowserControls: what the browser and the chart loading write.
    void SetOptionCaption(int k, std::string_view caption) override;
    std::string OptionCaption(int k) const override;
    void SetOptionValue(int k, bool selected) override;
    void SetUnitCaption(int k, std::string_view unit) override;
    void SetValueText(int k, std::string_view text) override;
    void SetValueBackColour(int k, std::uint32_t bgr) override;
    void SetTimestampCaption(std::string_view text) override;
    void SetFrameCaption(std::string_view caption) override;
    bool BarsTicked() const override;
    ChartControl& Chart() override;

    void BuildControls();
    void BuildMenus();
    void Load();
    void FitPicture2();
    void DecodeQueue();

    DecodingState m_state;
    BeaconBrowser m_browser;
    std::unique_ptr<ChartBridge> m_chartBridge;
    std::unique_ptr<toolkit::FileDialogAdapter> m_ownFileDialog;
    std::unique_ptr<toolkit::MessageBoxAdapter> m_ownMessageBox;
    toolkit::FileDialogAdapter* m_fileDialog = nullptr;
    toolkit::MessageBoxAdapter* m_messageBox = nullptr;
    QString m_programDirectory;

    QString m_currentFile;
    QString m_imagePath;   // prefix of screenshot file names
    QString m_configPath;  // conf.ini, read at start-up only
    bool m_decoding = false;

    QWidget* m_inner = nullptr;
    toolkit::OptionButtonGroup* m_option1 = nullptr;
    std::array<QLineEdit*, kParameterControls> m_text1{};
    std::array<QLabel*, kParameterControls> m_label2{};
    QGroupBox* m_frame1 = nullptr;
    toolkit::Chart* m_chart1 = nullptr;
    QCheckBox* m_check1 = nullptr;
    QLabel* m_label1 = nullptr;
    QFrame* m_line1 = nullptr;
    QPushButton* m_command1 = nullptr;
    QLineEdit* m_text4 = nullptr;
    QLineEdit* m_text2 = nullptr;
    toolkit::ScrollBar* m_hscroll1 = nullptr;
    toolkit::StorageListBox* m_list1 = nullptr;
    toolkit::StorageListBox* m_list2 = nullptr;
    toolkit::StorageListBox* m_list3 = nullptr;
    toolkit::StorageTextBox* m_text5 = nullptr;
    toolkit::PictureBox* m_picture2 = nullptr;
    QMenu* m_mnuFile = nullptr;
    QAction* m_menuFileOpen = nullptr;
    QAction* m_menuFileExit = nullptr;
    QMenu* m_mnuSettings = nullptr;
    QAction* m_writeCsvFile = nullptr;
    QAction* m_writeTlmFile = nullptr;
    QAction* m_mnuInfo = nullptr;
};

}  // namespace keldar
