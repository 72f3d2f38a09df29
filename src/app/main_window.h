#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "beacon_browser.h"
#include "decoding_state.h"
#include "receive_settings.h"
#include "screenshot_path.h"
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
class LiveReceiver;
class LiveSharing;
class ReceivedFrameDecoder;
struct ReceivedFrame;
struct ConnectionStatus;
enum class BeaconFileFormat;

// What the main window takes from outside. Tests answer the dialogs in place of the user and
// point the window at a directory of their own.
struct WindowServices {
    toolkit::FileDialogAdapter* fileDialog = nullptr;  // nullptr: Qt's file dialog
    toolkit::MessageBoxAdapter* messageBox = nullptr;  // nullptr: Qt's message box
    QString programDirectory;                          // empty: the program's own directory
    // Asks where to receive from, starting from the remembered settings; nothing when the
    // user cancels. Empty: the Receive from Modem dialog.
    std::function<std::optional<ReceiveSettings>(QWidget*, const ReceiveSettings&)> receiveDialog;
    // Asks which folders or files File > History... shows, proposing the last choice; nothing
    // when the user cancels. Empty: a folder dialog.
    std::function<QStringList(QWidget*, const QStringList&)> historySources;
};

// The program's working window: the parameter grid, the chart, the bottom bar, the
// storage controls outside the visible area and the menus. Constructing it runs its start-up
// (Load); the decode pass reaches it through its WindowOperations.
class MainWindow : public QMainWindow, public WindowOperations, private BrowserControls {
    Q_OBJECT
public:
    static constexpr int kInnerWidth = 11280;  // twips
    static constexpr int kInnerHeight = 7650;  // twips

    explicit MainWindow(const WindowServices& services = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The controls are found by their object names (QObject::findChild):
    // - the grid, parameter K = 1..27: parameterSelectorK, valueBoxK, unitLabelK, and their
    //   off-screen templates parameterSelectorTemplate, valueBoxTemplate, unitLabelTemplate;
    // - innerArea, chartFrame, chart, barsCheckBox, timestampLabel, menuRule;
    // - the bottom bar: screenshotButton, statusLine, counter, beaconScrollBar;
    // - never shown: frameLog, beaconLog, fileQueue, hexDump, screenshotCanvas;
    // - menus: fileMenu, openAction, receiveAction, stopReceivingAction, exitAction,
    //   tlmFileMenu, writeCsvAction, writeTlmAction, infoAction.
    // The object name of grid control `role` ("parameterSelector", "valueBox", "unitLabel")
    // of parameter k, 0 naming the template.
    static QString GridControlName(const char* role, int k);

    // Program state.
    const DecodingState& State() const { return m_state; }
    std::int16_t SelectedParameter() const { return m_browser.SelectedParameter(); }
    const QString& CurrentFile() const { return m_currentFile; }
    const QString& ImagePath() const { return m_imagePath; }
    // True while the Open command is decoding its queue.
    bool Decoding() const { return m_decoding; }
    // True from File > Receive from Modem... until File > Stop Receiving.
    bool Receiving() const { return m_receiving; }
    // The live receiver (its timing and frames are for tests and benchmarks).
    LiveReceiver& Receiver() { return *m_receiver; }
    // Sharing the frames received with SatNOGS while receiving, if the user turned it on.
    LiveSharing* Sharing() { return m_sharing.get(); }

    // The decode pass's window operations.
    void ClearValueBoxes() override;
    void SetBusyCursor(bool on) override;
    KeptLogs LogsKept() const override { return kAllLogs; }
    void AppendFrameLog(std::string_view line) override;
    void AppendBeaconLog(std::string_view line) override;
    void AppendHexDump(std::string_view line) override;
    bool PumpEvents() override;

public slots:
    // File > Open: the file dialog, then the decode of the chosen captures.
    void OnOpen();
    // File > History...: asks for the sources, then shows their history in a window of its own.
    void OnHistory();
    // The Open command for these paths without the dialog (command line, drops): the queue
    // becomes these paths, which are decoded in order. Refused during a pass, and for none.
    void OpenCaptures(const QStringList& paths);
    // File > Receive from Modem...: asks for the modem and the capture folder, then decodes
    // every frame received as one Open command, keeping them all in captures.
    void OnReceive();
    // File > Stop Receiving: the connection is closed, the capture complete.
    void OnStopReceiving();
    // TLM File > Write CSV File / Write TLM File: the save dialog, then the beacon table of
    // the last Open command's files as keldar-decode --csv / --json writes it.
    void OnWriteCsvFile();
    void OnWriteTlmFile();
    // File > Exit: ends the program at once, a decode pass included.
    void OnExit();
    // Opens the Info window, or brings the open one to the front.
    void OnInfo();
    // The screenshot of the inner area into ImagePath, then its PNG copy.
    void OnScreenshot();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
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

    // Grid controls of parameter k, 0 naming the template; nullptr for any other k.
    toolkit::OptionButton* Selector(int k) const;
    QLineEdit* ValueBox(int k) const;
    QLabel* UnitLabel(int k) const;

    void BuildControls();
    void BuildMenus();
    void NameControls();
    void FitSelectorCaptions();
    void Load();
    void FitScreenshotCanvas();
    void DecodeQueue();
    // The "TLM File" menu: enabled whenever beacons are stored and no pass runs.
    void UpdateTlmFileMenu();
    // Drops the current capture from the file queue when it is gone: the recorder removes a
    // capture that received nothing.
    void ForgetRemovedCapture();
    void TakeReceivedFrame(const ReceivedFrame& frame);
    void ShowReceptionStatus();
    void SchedulePlot();
    void PlotReceived();
    // Starts sharing the frames received when the user turned it on in the dialog.
    void StartSharing(const ReceiveSettings& chosen);
    // Tells why an Open cannot start now (receiving); false when it can.
    bool RefuseOpenWhileReceiving();
    void WriteBeaconFileCommand(BeaconFileFormat format);

    DecodingState m_state;
    BeaconBrowser m_browser;
    std::unique_ptr<ChartBridge> m_chartBridge;
    std::unique_ptr<toolkit::FileDialogAdapter> m_ownFileDialog;
    std::unique_ptr<toolkit::MessageBoxAdapter> m_ownMessageBox;
    toolkit::FileDialogAdapter* m_fileDialog = nullptr;
    toolkit::MessageBoxAdapter* m_messageBox = nullptr;
    QString m_programDirectory;

    QString m_currentFile;
    QString m_imagePath;  // prefix of screenshot file names
    ImagePathOrigin m_imagePathOrigin = ImagePathOrigin::Default;
    QString m_configPath;  // conf.ini, read at start-up only
    bool m_decoding = false;
    // Beacons an Open command's passes found, also those past the table's end.
    long long m_beaconsCounted = 0;

    // Live reception: the receiver, the decode pass its frames go through, and the chart
    // replotted at most five times a second.
    std::unique_ptr<LiveReceiver> m_receiver;
    std::unique_ptr<ReceivedFrameDecoder> m_liveDecoder;
    bool m_receiving = false;
    bool m_tableRestarted = false;  // the table filled up and a new count began
    QString m_captureProblem;       // why the last frame could not be recorded
    std::unique_ptr<LiveSharing> m_sharing;
    QTimer m_plotTimer;
    QElapsedTimer m_sinceLastPlot;
    std::function<std::optional<ReceiveSettings>(QWidget*, const ReceiveSettings&)> m_receiveDialog;
    std::function<QStringList(QWidget*, const QStringList&)> m_historySources;

    QWidget* m_inner = nullptr;
    toolkit::OptionButtonGroup* m_parameterSelectors = nullptr;
    std::array<QLineEdit*, kParameterControls> m_valueBoxes{};
    std::array<QLabel*, kParameterControls> m_unitLabels{};
    QGroupBox* m_chartFrame = nullptr;
    toolkit::Chart* m_chart = nullptr;
    QCheckBox* m_barsCheckBox = nullptr;
    QLabel* m_timestampLabel = nullptr;
    QFrame* m_menuRule = nullptr;
    QPushButton* m_screenshotButton = nullptr;
    QLineEdit* m_statusLine = nullptr;
    QLineEdit* m_counter = nullptr;
    toolkit::ScrollBar* m_beaconScrollBar = nullptr;
    toolkit::StorageListBox* m_beaconLog = nullptr;
    toolkit::StorageListBox* m_fileQueue = nullptr;
    toolkit::StorageListBox* m_frameLog = nullptr;
    toolkit::StorageTextBox* m_hexDump = nullptr;
    toolkit::PictureBox* m_screenshotCanvas = nullptr;
    QMenu* m_fileMenu = nullptr;
    QAction* m_openAction = nullptr;
    QAction* m_historyAction = nullptr;
    QAction* m_receiveAction = nullptr;
    QAction* m_stopReceivingAction = nullptr;
    QAction* m_exitAction = nullptr;
    QMenu* m_tlmFileMenu = nullptr;
    QAction* m_writeCsvAction = nullptr;
    QAction* m_writeTlmAction = nullptr;
    QAction* m_infoAction = nullptr;
};

}  // namespace keldar
