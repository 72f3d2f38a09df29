#include "main_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <algorithm>
#include <initializer_list>

#include "beacon_file_export.h"
#include "chart.h"
#include "config_file.h"
#include "decode_capture_file.h"
#include "file_dialog.h"
#include "file_queue.h"
#include "history_command.h"
#include "info_window.h"
#include "live_receiver.h"
#include "live_sharing.h"
#include "message_box.h"
#include "option_group.h"
#include "picture_box.h"
#include "program_paths.h"
#include "receive_dialog.h"
#include "received_frame_decoder.h"
#include "screenshot_command.h"
#include "scroll_bar.h"
#include "services.h"
#include "sharing_text.h"
#include "storage_controls.h"
#include "twips.h"
#include "value_box.h"

namespace keldar {

using toolkit::Pixels;
using toolkit::TwipsRect;

namespace {

// The chart is loaded at most five times a second while beacons arrive.
constexpr int kPlotIntervalMs = 200;

constexpr QRgb kFormBackground = qRgb(240, 240, 240);
// Grey, yet at 5.5:1 against the window's background: readable text asks for 4.5:1 at least.
constexpr QRgb kStatusText = qRgb(96, 96, 96);

const char kOpenFilter[] = "Log Files (*.kss)|*.kss|Text Files (*.txt)|*.txt|All Files (*.*)|*.*";
// The longest selection text the Open dialog may return (characters).
constexpr int kMaxSelectionLength = 32767;

// The widest counter text: the last of the 32767 beacons the table holds.
const char kWidestCounterText[] = "#32767 / 32767";
// A line edit keeps 2 pixels free on either side of its text and 1 for the text cursor.
constexpr int kLineEditTextMargins = 2 * 2 + 1;
// The smallest caption font the selectors shrink to, in pixels.
constexpr int kSmallestCaptionPixels = 8;

// Where a parameter's cell lies: one of three columns, one of nine rows.
struct CellPlace {
    int column;  // 0..2
    int row;     // 0..8
};

CellPlace PlaceOfParameter(int k) {
    if (k >= 22) {
        // Rows 1 and 2 hold 22/23, 24/25 and 26/27 across the three columns.
        return {(k - 22) / 2, (k - 22) % 2};
    }
    return {(k - 1) / 7, 2 + (k - 1) % 7};
}

constexpr int kCellTop0 = 240;  // twips; rows lie 240 twips apart
constexpr int kRowPitch = 240;
constexpr std::array<int, 3> kOptionLeft = {120, 3840, 7560};
constexpr std::array<int, 3> kValueLeft = {2280, 6000, 9720};
constexpr std::array<int, 3> kUnitLeft = {3120, 6840, 10560};

QFont DesignFont(const QString& family, double points, bool bold = false) {
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QString Latin1(std::string_view bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

void SetBackground(QWidget* widget, QPalette::ColorRole role, QColor colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

}  // namespace

// The chart control as the chart loading writes to it, over the chart widget.
class ChartBridge : public ChartControl {
public:
    explicit ChartBridge(toolkit::Chart& chart) : m_chart(chart) {}

    void SetChartType(ChartType type) override {
        m_chart.SetChartKind(type == ChartType::Bar2d ? toolkit::ChartKind::Bar
                                                      : toolkit::ChartKind::Line);
    }
    void SetPenWidth(float width) override { m_chart.SetPenWidth(width); }
    void SetRowCount(int rows) override { m_chart.SetRowCount(rows); }
    void SetCurrentRow(int row) override { m_chart.SetCurrentRow(row); }
    void SetCellValue(double value) override { m_chart.SetCellValue(value); }
    void SetRowLabel(std::string_view label) override {
        m_chart.SetRowLabel(QLatin1StringView(label.data(), static_cast<qsizetype>(label.size())));
    }

private:
    toolkit::Chart& m_chart;
};

MainWindow::MainWindow(const WindowServices& services, QWidget* parent)
    : QMainWindow(parent),
      m_browser(m_state, *this, toolkit::DecimalSeparator()),
      m_fileDialog(services.fileDialog),
      m_messageBox(services.messageBox),
      m_programDirectory(services.programDirectory.isEmpty() ? toolkit::ProgramDirectory()
                                                             : services.programDirectory),
      m_receiver(std::make_unique<LiveReceiver>()),
      m_receiveDialog(services.receiveDialog),
      m_historySources(services.historySources) {
    if (m_fileDialog == nullptr) {
        m_ownFileDialog = std::make_unique<toolkit::QtFileDialogAdapter>();
        m_fileDialog = m_ownFileDialog.get();
    }
    if (m_messageBox == nullptr) {
        m_ownMessageBox = std::make_unique<toolkit::QtMessageBoxAdapter>();
        m_messageBox = m_ownMessageBox.get();
    }

    // "MS Sans Serif" is a Windows bitmap font; Arial, or its metric twin, is the closest.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Arial"),
                                QStringLiteral("Liberation Sans")});
    QFont::insertSubstitutions(QStringLiteral("Arial Narrow"),
                               {QStringLiteral("Liberation Sans Narrow")});

    setWindowTitle(QStringLiteral("Keldar Telemetry Decoder (Tolvek)"));
    setWindowIcon(ProgramIcon());
    // A fixed border: a minimise button and a close box, no maximise button, no resizing.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFont(DesignFont(QStringLiteral("MS Sans Serif"), 8.25));
    SetBackground(this, QPalette::Window, QColor(kFormBackground));

    BuildControls();
    BuildMenus();
    NameControls();
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // The drop-down menus are windows of their own and do not take the window's font by
    // themselves: one font for the menu bar and every menu, its overflow menu included.
    menuBar()->setFont(font());
    for (QMenu* menu : menuBar()->findChildren<QMenu*>()) {
        menu->setFont(font());
    }
    Load();
    UpdateTlmFileMenu();
    setAcceptDrops(true);

    m_plotTimer.setSingleShot(true);
    connect(&m_plotTimer, &QTimer::timeout, this, &MainWindow::PlotReceived);
    connect(m_receiver.get(), &LiveReceiver::frameReceived, this, &MainWindow::TakeReceivedFrame);
    connect(m_receiver.get(), &LiveReceiver::statusChanged, this, &MainWindow::ShowReceptionStatus);
    connect(m_receiver.get(), &LiveReceiver::captureFailed, this, [this](const QString& message) {
        m_captureProblem = message;
        ShowReceptionStatus();
    });
    if (!m_receiveDialog) {
        m_receiveDialog = [](QWidget* parent,
                             const ReceiveSettings& settings) -> std::optional<ReceiveSettings> {
            ReceiveDialog dialog(settings, parent);
            if (dialog.exec() != QDialog::Accepted) {
                return std::nullopt;
            }
            return dialog.Settings();
        };
    }
}

MainWindow::~MainWindow() = default;

void MainWindow::BuildControls() {
    m_inner = new QWidget(this);
    m_inner->setFixedSize(Pixels(kInnerWidth), Pixels(kInnerHeight));
    m_inner->setAutoFillBackground(true);
    setCentralWidget(m_inner);

    // The rule under the menu bar runs on past the right edge and is cut off there.
    m_menuRule = new QFrame(m_inner);
    m_menuRule->setFrameShape(QFrame::HLine);
    m_menuRule->setFrameShadow(QFrame::Plain);
    m_menuRule->setLineWidth(1);
    m_menuRule->setGeometry(TwipsRect(0, 120, 13560, 15));

    // The parameter grid: selector, value box and unit label of each parameter.
    m_parameterSelectors = new toolkit::OptionButtonGroup(m_inner, kParameterControls);
    for (int k = 0; k < kParameterControls; ++k) {
        auto* option = m_parameterSelectors->Button(k);
        option->setText(QStringLiteral("Option1"));
        auto* value = new toolkit::ValueBox(m_inner);
        SetBackground(value, QPalette::Base, toolkit::ColourFromBgr(kValueBoxColour));
        auto* unit = new QLabel(m_inner);
        m_valueBoxes[static_cast<std::size_t>(k)] = value;
        m_unitLabels[static_cast<std::size_t>(k)] = unit;
        if (k == 0) {
            // The templates of the three control arrays, outside the visible area. They take
            // neither the focus nor any input: a key press must not select a parameter that
            // is never shown.
            option->setGeometry(TwipsRect(14400, 3360, 1575, 195));
            value->setGeometry(TwipsRect(16080, 3360, 735, 285));
            unit->setGeometry(TwipsRect(16920, 3360, 495, 255));
            for (QWidget* templateControl : std::initializer_list<QWidget*>{option, value, unit}) {
                templateControl->setFocusPolicy(Qt::NoFocus);
                templateControl->setEnabled(false);
                templateControl->hide();
            }
            continue;
        }
        const CellPlace place = PlaceOfParameter(k);
        const int top = kCellTop0 + place.row * kRowPitch;
        const auto column = static_cast<std::size_t>(place.column);
        option->setGeometry(TwipsRect(kOptionLeft[column], top, 2055, 315));
        value->setGeometry(TwipsRect(kValueLeft[column], top, 735, 285));
        unit->setGeometry(TwipsRect(kUnitLeft[column], top, 495, 255));
    }
    ValueBox(23)->setFont(DesignFont(QStringLiteral("Arial Narrow"), 8.25));

    // The chart area.
    m_chartFrame = new QGroupBox(m_inner);
    m_chartFrame->setGeometry(TwipsRect(120, 2760, 11055, 4335));
    m_chartFrame->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 9.75, true));
    m_chart = new toolkit::Chart(m_chartFrame);
    m_chart->setGeometry(TwipsRect(120, 240, 10815, 3975));
    m_chart->setFont(font());
    m_chart->setToolTip(QStringLiteral("graphical value"));
    // During a pass the table is refilled under a chart that still shows the beacons before.
    m_chart->SetRowDescriber([this](int row) {
        return m_decoding ? QString() : Latin1(m_browser.ChartRowDescription(row));
    });
    m_chart->SetRowLabelDetails([this](int row) {
        if (m_decoding) {
            return toolkit::RowLabelDetails{};
        }
        const ChartRowTime time = m_browser.ChartRowTimeDetails(row);
        return toolkit::RowLabelDetails{Latin1(time.withSeconds), Latin1(time.day)};
    });
    m_chartBridge = std::make_unique<ChartBridge>(*m_chart);
    m_barsCheckBox = new QCheckBox(QStringLiteral("B"), m_chartFrame);
    m_barsCheckBox->setGeometry(TwipsRect(10560, 4080, 375, 195));
    m_barsCheckBox->setFont(font());
    m_barsCheckBox->setChecked(true);
    // The box is 25 pixels wide: the caption fits only close beside the indicator.
    // It overlaps the chart's lower edge: a background of its own keeps the chart's white
    // from showing through beside the caption.
    m_barsCheckBox->setStyleSheet(
        QStringLiteral("QCheckBox { spacing: 2px; background-color: rgb(240, 240, 240); }"));

    m_timestampLabel = new QLabel(m_inner);
    m_timestampLabel->setGeometry(TwipsRect(6720, 2520, 4455, 255));
    m_timestampLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_timestampLabel->setTextFormat(Qt::PlainText);
    m_timestampLabel->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 8.25, true));

    // The bottom bar.
    m_screenshotButton = new QPushButton(QStringLiteral("S"), m_inner);
    m_screenshotButton->setGeometry(TwipsRect(120, 7200, 495, 255));
    m_statusLine = new QLineEdit(m_inner);
    m_statusLine->setReadOnly(true);
    m_statusLine->setFrame(false);
    SetBackground(m_statusLine, QPalette::Base, QColor(kFormBackground));
    SetBackground(m_statusLine, QPalette::Text, QColor(kStatusText));
    m_counter = new QLineEdit(m_inner);
    m_counter->setReadOnly(true);
    m_counter->setFrame(false);
    m_counter->setAlignment(Qt::AlignRight);
    SetBackground(m_counter, QPalette::Base, QColor(kFormBackground));
    SetBackground(m_counter, QPalette::Text,
                  QApplication::palette("QMenu").color(QPalette::WindowText));
    // The counter grows to the left, into the end of the status line, until the widest counter
    // text shows whole; its right edge stays where it is.
    const int counterRight = Pixels(8880 + 855);
    const int counterWidth = std::max(
        Pixels(855), m_counter->fontMetrics().horizontalAdvance(QLatin1String(kWidestCounterText)) +
                         kLineEditTextMargins);
    m_counter->setGeometry(counterRight - counterWidth, Pixels(7200), counterWidth, Pixels(285));
    const int statusLeft = Pixels(720);
    const int statusRight = counterRight - counterWidth - Pixels(8880 - 8775);
    m_statusLine->setGeometry(statusLeft, Pixels(7200), statusRight - statusLeft, Pixels(285));
    m_beaconScrollBar = new toolkit::ScrollBar(m_inner);
    m_beaconScrollBar->setGeometry(TwipsRect(9840, 7200, 1335, 375));

    // Storage outside the visible area, never shown. The logs keep the lines of the last full
    // beacon table (the hex dump at least that many), whatever the window has read since it
    // started: captures of any size, and days of live reception.
    constexpr int kLogLinesKept = BeaconTable::kCapacity;
    constexpr std::size_t kHexDumpBytesKept = std::size_t{32} << 20;
    m_frameLog = new toolkit::StorageListBox(m_inner, kLogLinesKept);
    m_frameLog->setGeometry(TwipsRect(12000, 9840, 4695, 1425));
    m_beaconLog = new toolkit::StorageListBox(m_inner, kLogLinesKept);
    m_beaconLog->setGeometry(TwipsRect(12000, 4680, 2775, 3960));
    m_fileQueue = new toolkit::StorageListBox(m_inner);
    m_fileQueue->setGeometry(TwipsRect(14400, 720, 2655, 2010));
    m_hexDump = new toolkit::StorageTextBox(m_inner, kHexDumpBytesKept);
    m_hexDump->setGeometry(TwipsRect(240, 10200, 10215, 1575));
    m_screenshotCanvas = new toolkit::PictureBox(m_inner);
    m_screenshotCanvas->setGeometry(TwipsRect(16080, 3840, 1215, 615));

    connect(m_parameterSelectors, &toolkit::OptionButtonGroup::Click, this,
            [this](int k) { m_browser.OnParameterSelected(k); });
    connect(m_beaconScrollBar, &toolkit::ScrollBar::Change, this,
            [this] { m_browser.OnScrollPositionChanged(m_beaconScrollBar->Value()); });
    connect(m_barsCheckBox, &QCheckBox::clicked, this, [this] { m_browser.OnBarsToggled(); });
    connect(m_screenshotButton, &QPushButton::clicked, this, &MainWindow::OnScreenshot);
}

void MainWindow::BuildMenus() {
    m_fileMenu = menuBar()->addMenu(QStringLiteral("File"));
    m_openAction = m_fileMenu->addAction(QStringLiteral("Open"));
    m_historyAction = m_fileMenu->addAction(QStringLiteral("History..."));
    m_receiveAction = m_fileMenu->addAction(QStringLiteral("Receive from Modem..."));
    m_stopReceivingAction = m_fileMenu->addAction(QStringLiteral("Stop Receiving"));
    m_stopReceivingAction->setEnabled(false);
    m_exitAction = m_fileMenu->addAction(QStringLiteral("Exit"));
    // Enabled while beacons are stored and no pass runs.
    m_tlmFileMenu = menuBar()->addMenu(QStringLiteral("TLM File"));
    m_writeCsvAction = m_tlmFileMenu->addAction(QStringLiteral("Write CSV File"));
    m_writeTlmAction = m_tlmFileMenu->addAction(QStringLiteral("Write TLM File"));
    // A title without items that acts when chosen.
    m_infoAction = menuBar()->addAction(QStringLiteral("Info"));

    connect(m_openAction, &QAction::triggered, this, &MainWindow::OnOpen);
    connect(m_historyAction, &QAction::triggered, this, &MainWindow::OnHistory);
    connect(m_receiveAction, &QAction::triggered, this, &MainWindow::OnReceive);
    connect(m_stopReceivingAction, &QAction::triggered, this, &MainWindow::OnStopReceiving);
    connect(m_exitAction, &QAction::triggered, this, &MainWindow::OnExit);
    connect(m_writeCsvAction, &QAction::triggered, this, &MainWindow::OnWriteCsvFile);
    connect(m_writeTlmAction, &QAction::triggered, this, &MainWindow::OnWriteTlmFile);
    connect(m_infoAction, &QAction::triggered, this, &MainWindow::OnInfo);
}

QString MainWindow::GridControlName(const char* role, int k) {
    return QLatin1String(role) + (k == 0 ? QStringLiteral("Template") : QString::number(k));
}

void MainWindow::NameControls() {
    for (int k = 0; k < kParameterControls; ++k) {
        Selector(k)->setObjectName(GridControlName("parameterSelector", k));
        ValueBox(k)->setObjectName(GridControlName("valueBox", k));
        UnitLabel(k)->setObjectName(GridControlName("unitLabel", k));
    }
    const std::initializer_list<std::pair<QObject*, const char*>> named = {
        {m_inner, "innerArea"},
        {m_chartFrame, "chartFrame"},
        {m_chart, "chart"},
        {m_barsCheckBox, "barsCheckBox"},
        {m_timestampLabel, "timestampLabel"},
        {m_menuRule, "menuRule"},
        {m_screenshotButton, "screenshotButton"},
        {m_statusLine, "statusLine"},
        {m_counter, "counter"},
        {m_beaconScrollBar, "beaconScrollBar"},
        {m_frameLog, "frameLog"},
        {m_beaconLog, "beaconLog"},
        {m_fileQueue, "fileQueue"},
        {m_hexDump, "hexDump"},
        {m_screenshotCanvas, "screenshotCanvas"},
        {m_fileMenu, "fileMenu"},
        {m_openAction, "openAction"},
        {m_historyAction, "historyAction"},
        {m_receiveAction, "receiveAction"},
        {m_stopReceivingAction, "stopReceivingAction"},
        {m_exitAction, "exitAction"},
        {m_tlmFileMenu, "tlmFileMenu"},
        {m_writeCsvAction, "writeCsvAction"},
        {m_writeTlmAction, "writeTlmAction"},
        {m_infoAction, "infoAction"},
    };
    for (const auto& [object, name] : named) {
        object->setObjectName(QLatin1String(name));
    }
}

void MainWindow::FitSelectorCaptions() {
    // The substitute for the design's font is wider than the design's, so the longest
    // captions would be cut off. Every selector takes the largest size at which all fit.
    QFont captions = font();
    int pixels = QFontInfo(captions).pixelSize();
    const auto allFit = [this] {
        for (int k = 1; k <= kParameterCount; ++k) {
            if (Selector(k)->sizeHint().width() > Selector(k)->width()) {
                return false;
            }
        }
        return true;
    };
    while (!allFit() && pixels > kSmallestCaptionPixels) {
        captions.setPixelSize(--pixels);
        for (int k = 1; k <= kParameterCount; ++k) {
            Selector(k)->setFont(captions);
        }
    }
}

void MainWindow::Load() {
    InitParameterLabels(*this);
    FitSelectorCaptions();
    m_imagePath = DefaultImagePath(m_programDirectory);
    m_configPath = ConfigFilePath(m_programDirectory);

    ConfigSettings settings;
    settings.imagePath = QFile::encodeName(m_imagePath).toStdString();
    settings.showScreenshotButton = true;
    settings = ReadConfigFile(QFile::encodeName(m_configPath).toStdString(), settings,
                              kPlatformPathLetters);
    m_imagePath = QFile::decodeName(QByteArray::fromStdString(settings.imagePath));
    m_imagePathOrigin = settings.imagePathOrigin;
    m_screenshotButton->setVisible(settings.showScreenshotButton);

    // The screenshot canvas: never visible; its image is in pixels and persists.
    m_screenshotCanvas->setVisible(false);
}

void MainWindow::FitScreenshotCanvas() {
    m_screenshotCanvas->setGeometry(0, 0, m_inner->width(), m_inner->height());
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FitScreenshotCanvas();
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    FitScreenshotCanvas();
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        FitScreenshotCanvas();
    }
}

toolkit::OptionButton* MainWindow::Selector(int k) const {
    return m_parameterSelectors->Button(k);
}

QLineEdit* MainWindow::ValueBox(int k) const {
    return k >= 0 && k < kParameterControls ? m_valueBoxes[static_cast<std::size_t>(k)] : nullptr;
}

QLabel* MainWindow::UnitLabel(int k) const {
    return k >= 0 && k < kParameterControls ? m_unitLabels[static_cast<std::size_t>(k)] : nullptr;
}

// The Open command.

void MainWindow::OnOpen() {
    // One decode loop at a time: a second one would share the file queue and the beacon count
    // with the running one. The menu item is disabled meanwhile; this also covers any other
    // way of reaching the command.
    if (m_decoding || RefuseOpenWhileReceiving()) {
        return;
    }
    StartOpenCommand(m_state);
    UpdateTlmFileMenu();

    toolkit::OpenDialogRequest request;
    request.filter = QString::fromLatin1(kOpenFilter);
    request.multipleSelection = true;
    request.maxSelectionLength = kMaxSelectionLength;
    const toolkit::OpenDialogResult result = m_fileDialog->ShowOpen(this, request);
    switch (result.outcome) {
        case toolkit::OpenDialogResult::Outcome::Chosen:
            m_fileQueue->Clear();
            for (const QString& entry : FileQueueFromSelection(result.selection)) {
                m_fileQueue->AddItem(entry);
            }
            break;
        case toolkit::OpenDialogResult::Outcome::Cancelled:
            // The queue of the last selection is decoded again.
            break;
        case toolkit::OpenDialogResult::Outcome::SelectionTooLarge:
            m_messageBox->Show(this, QStringLiteral("Es wurden zu viele Dateien ausgewählt!"));
            return;
        case toolkit::OpenDialogResult::Outcome::Failed:
            return;
    }
    DecodeQueue();
}

void MainWindow::OnHistory() {
    const QStringList proposed = RememberedHistorySources();
    const QStringList sources =
        m_historySources ? m_historySources(this, proposed) : AskHistorySources(this, proposed);
    if (!sources.isEmpty()) {
        RememberHistorySources(sources);
        OpenHistoryWindow(sources, m_programDirectory);
    }
}

void MainWindow::OpenCaptures(const QStringList& paths) {
    // Refused during a pass, as a second File > Open is.
    if (m_decoding || paths.isEmpty() || RefuseOpenWhileReceiving()) {
        return;
    }
    StartOpenCommand(m_state);
    m_fileQueue->Clear();
    for (const QString& path : paths) {
        m_fileQueue->AddItem(path);
    }
    DecodeQueue();
}

// Drops: the local files of a drop, in the order given, are opened as one Open command.

namespace {

QStringList DroppedCaptures(const QMimeData* data) {
    QStringList paths;
    if (data == nullptr || !data->hasUrls()) {
        return paths;
    }
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) {
            paths.append(QDir::toNativeSeparators(url.toLocalFile()));
        }
    }
    return paths;
}

}  // namespace

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    dragMoveEvent(event);  // entering is the first move, with the same answer
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
    if (!m_decoding && !DroppedCaptures(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QStringList paths = DroppedCaptures(event->mimeData());
    if (m_decoding || paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    OpenCaptures(paths);
}

void MainWindow::DecodeQueue() {
    const int count = m_fileQueue->ListCount();
    // The queue is counted with a 16-bit counter; a queue it cannot count ends the command.
    if (count - 1 > INT16_MAX) {
        return;
    }
    m_decoding = true;
    m_beaconsCounted = 0;
    m_openAction->setEnabled(false);
    UpdateTlmFileMenu();
    for (int i = 0; i < count; ++i) {
        m_currentFile = m_fileQueue->List(i);
        m_statusLine->setText(m_currentFile);
        if (!m_currentFile.isEmpty()) {
            DecodeCaptureFile(QFile::encodeName(m_currentFile).toStdString(), m_state, *this, {},
                              kCaptureBlockBytes, CaptureFileKinds::RegularOnly);
        }
        if (toolkit::Ending()) {
            return;  // File > Exit: nothing more runs
        }
        if (!m_currentFile.isEmpty()) {
            m_browser.PointAtResult();
        }
    }
    if (m_beaconsCounted > m_state.BeaconCount) {
        // The table is full: say that the rest is not lost.
        m_statusLine->setText(QStringLiteral("%1 of %2 beacons shown - History shows all")
                                  .arg(m_state.BeaconCount)
                                  .arg(m_beaconsCounted));
    }
    m_openAction->setEnabled(true);
    m_decoding = false;
    UpdateTlmFileMenu();
}

void MainWindow::UpdateTlmFileMenu() {
    // Something to write, and no pass changing it meanwhile.
    const bool enabled = !m_decoding && m_state.BeaconCount >= 1;
    m_tlmFileMenu->menuAction()->setEnabled(enabled);
    m_writeCsvAction->setEnabled(enabled);
    m_writeTlmAction->setEnabled(enabled);
}

// Live reception.

bool MainWindow::RefuseOpenWhileReceiving() {
    if (!m_receiving) {
        return false;
    }
    m_messageBox->Show(this, QStringLiteral("The window is receiving from a modem and shows "
                                            "those beacons. Choose File > Stop Receiving "
                                            "before opening captures."));
    return true;
}

void MainWindow::OnReceive() {
    if (m_receiving) {
        return;
    }
    if (m_decoding) {
        m_messageBox->Show(this, QStringLiteral("Captures are being opened. Receive from a "
                                                "modem once they are decoded."));
        return;
    }
    const std::optional<ReceiveSettings> chosen = m_receiveDialog(this, ReceiveSettings::Load());
    if (!chosen) {
        return;
    }
    chosen->Save();
    QString error;
    if (!m_receiver->Start(chosen->host, chosen->port, chosen->captureFolder, error)) {
        m_messageBox->Show(this, error);
        return;
    }
    // One Open command for everything received: the count starts at 0.
    m_receiving = true;
    m_tableRestarted = false;
    m_captureProblem.clear();
    m_currentFile = QDir::toNativeSeparators(m_receiver->CapturePath());
    // The captures of this reception are the files of its Open command: the TLM File exports
    // and a cancelled Open later read them.
    m_fileQueue->Clear();
    m_fileQueue->AddItem(m_currentFile);
    StartOpenCommand(m_state);
    m_liveDecoder = std::make_unique<ReceivedFrameDecoder>(m_state, *this);
    m_liveDecoder->SetRestartWhenFull(true);
    ClearValueBoxes();
    m_browser.PointAtResult();
    m_receiveAction->setEnabled(false);
    m_stopReceivingAction->setEnabled(true);
    UpdateTlmFileMenu();
    StartSharing(*chosen);
    ShowReceptionStatus();
}

void MainWindow::StartSharing(const ReceiveSettings& chosen) {
    m_sharing.reset();
    if (!chosen.share) {
        return;
    }
    auto sharing =
        std::make_unique<LiveSharing>(chosen.sharing, DefaultSpoolFolder(chosen.captureFolder));
    QString error;
    if (!sharing->Start(&error)) {
        // Receiving goes on: the captures keep every frame whether it is shared or not.
        m_messageBox->Show(this, error + QStringLiteral(". The window receives without sharing."));
        return;
    }
    connect(sharing.get(), &LiveSharing::changed, this, &MainWindow::ShowReceptionStatus);
    m_sharing = std::move(sharing);
}

void MainWindow::OnStopReceiving() {
    if (!m_receiving) {
        return;
    }
    m_receiver->Stop();
    ForgetRemovedCapture();
    m_receiving = false;
    m_liveDecoder.reset();
    if (m_plotTimer.isActive()) {
        PlotReceived();
    }
    m_receiveAction->setEnabled(true);
    m_stopReceivingAction->setEnabled(false);
    UpdateTlmFileMenu();
    QString text = QStringLiteral("Stopped receiving - %1 beacons - %2")
                       .arg(m_state.BeaconCount)
                       .arg(m_currentFile);
    if (m_sharing) {
        // Frames still waiting stay in the spool and go out the next time sharing runs.
        text += QStringLiteral(" - ") + m_sharing->StatusText();
        m_sharing.reset();
    }
    m_statusLine->setText(text);
}

void MainWindow::ForgetRemovedCapture() {
    if (!QFileInfo::exists(m_currentFile)) {
        m_fileQueue->RemoveItem(m_currentFile);
    }
}

void MainWindow::TakeReceivedFrame(const ReceivedFrame& frame) {
    if (!m_receiving || !m_liveDecoder) {
        return;
    }
    if (frame.recorded) {
        m_captureProblem.clear();
        const QString capture = QDir::toNativeSeparators(m_receiver->CapturePath());
        if (capture != m_currentFile) {
            // A new capture, at UTC midnight or after a failed write; the one before is gone
            // when it had received nothing.
            ForgetRemovedCapture();
            m_currentFile = capture;
            m_fileQueue->AddItem(m_currentFile);
        }
    }
    if (m_sharing) {
        m_sharing->Take(frame);
    }
    // With the table full, the next beacon starts a new count, as a new Open would; the
    // capture keeps everything.
    const int before = m_state.BeaconCount;
    if (m_liveDecoder->Take(frame).countRestarted) {
        m_tableRestarted = true;
    }
    if (m_state.BeaconCount != before) {
        m_browser.PointAtNewBeacon();
        SchedulePlot();
        UpdateTlmFileMenu();
    }
    ShowReceptionStatus();
}

void MainWindow::SchedulePlot() {
    if (!m_sinceLastPlot.isValid() || m_sinceLastPlot.elapsed() >= kPlotIntervalMs) {
        PlotReceived();
    } else if (!m_plotTimer.isActive()) {
        m_plotTimer.start(kPlotIntervalMs - static_cast<int>(m_sinceLastPlot.elapsed()));
    }
}

void MainWindow::PlotReceived() {
    m_plotTimer.stop();
    m_sinceLastPlot.start();
    // New beacons do not undo a zoom; a new plot chosen by the user still shows everything.
    m_chart->KeepViewOnNextLoad();
    m_browser.PlotParameter(m_browser.SelectedParameter());
}

void MainWindow::ShowReceptionStatus() {
    if (!m_receiving) {
        return;
    }
    const ConnectionStatus& status = m_receiver->Status();
    QString text;
    if (status.state == ConnectionStatus::State::Receiving) {
        text = QStringLiteral("Receiving from %1 - %2 beacons - %3")
                   .arg(status.Address())
                   .arg(m_state.BeaconCount)
                   .arg(m_captureProblem.isEmpty() ? m_currentFile : m_captureProblem);
        if (m_tableRestarted) {
            text += QStringLiteral(" - the table was full: counting again from 1");
        }
    } else {
        text = status.Text();
    }
    if (m_sharing) {
        text += QStringLiteral(" - ") + m_sharing->StatusText();
    }
    m_statusLine->setText(text);
}

// The "TLM File" menu.

void MainWindow::OnWriteCsvFile() {
    WriteBeaconFileCommand(BeaconFileFormat::Csv);
}

void MainWindow::OnWriteTlmFile() {
    WriteBeaconFileCommand(BeaconFileFormat::JsonLines);
}

void MainWindow::WriteBeaconFileCommand(BeaconFileFormat format) {
    if (m_decoding || m_state.BeaconCount < 1) {
        return;
    }
    // The files of the last Open command: the queue, without the entries it skipped.
    QStringList captures;
    for (const QString& entry : m_fileQueue->Items()) {
        if (!entry.isEmpty()) {
            captures.append(entry);
        }
    }
    if (captures.isEmpty()) {
        return;
    }
    toolkit::SaveDialogRequest request;
    request.filter = BeaconFileFilter(format);
    request.proposedPath = ProposedBeaconFilePath(captures.last(), format);
    request.defaultSuffix = BeaconFileSuffix(format);
    const toolkit::SaveDialogResult result = m_fileDialog->ShowSave(this, request);
    if (result.outcome != toolkit::SaveDialogResult::Outcome::Chosen || result.path.isEmpty()) {
        return;
    }
    toolkit::SetBusyPointer(this, true);
    const QString reason = WriteBeaconFile(format, result.path, captures);
    toolkit::SetBusyPointer(this, false);
    if (!reason.isEmpty()) {
        m_messageBox->Show(
            this,
            QStringLiteral("%1\ncould not be written in full:\n\n%2").arg(result.path, reason));
        return;
    }
    m_statusLine->setText(result.path + QStringLiteral(" saved"));
}

void MainWindow::OnExit() {
    toolkit::End();
}

void MainWindow::OnInfo() {
    Info::Show();
}

void MainWindow::OnScreenshot() {
    TakeScreenshot({m_inner, m_screenshotCanvas, m_statusLine, m_messageBox}, m_currentFile,
                   m_imagePath, m_programDirectory, m_imagePathOrigin);
}

// The decode pass's window operations.

void MainWindow::ClearValueBoxes() {
    for (int k = 1; k <= kParameterCount; ++k) {
        ValueBox(k)->clear();
    }
}

void MainWindow::SetBusyCursor(bool on) {
    toolkit::SetBusyPointer(this, on);
}

void MainWindow::AppendFrameLog(std::string_view line) {
    m_frameLog->AddItem(Latin1(line));
}

void MainWindow::AppendBeaconLog(std::string_view line) {
    ++m_beaconsCounted;  // the pass's one call per beacon, stored or not
    m_beaconLog->AddItem(Latin1(line));
}

void MainWindow::AppendHexDump(std::string_view line) {
    m_hexDump->Append(line);
    m_hexDump->Append("\r\n");
}

bool MainWindow::PumpEvents() {
    return toolkit::PumpEvents();
}

int MainWindow::ReadScrollPosition() const {
    return m_beaconScrollBar->Value();
}

void MainWindow::SetCounterText(std::string_view text) {
    m_counter->setText(Latin1(text));
}

void MainWindow::SetScrollMaximum(int maximum) {
    m_beaconScrollBar->SetMax(maximum);
}

void MainWindow::SetScrollPosition(int position) {
    m_beaconScrollBar->SetValue(position);
}

void MainWindow::SelectParameter(int k) {
    m_parameterSelectors->SetValue(k, true);
}

// What the browser and the chart loading write.

void MainWindow::SetSelectorCaption(int k, std::string_view caption) {
    if (auto* option = Selector(k)) {
        option->setText(Latin1(caption));
    }
}

std::string MainWindow::SelectorCaption(int k) const {
    const auto* option = Selector(k);
    return option != nullptr ? option->text().toLatin1().toStdString() : std::string();
}

void MainWindow::SetSelectorValue(int k, bool selected) {
    m_parameterSelectors->SetValue(k, selected);
}

void MainWindow::SetUnitCaption(int k, std::string_view unit) {
    if (auto* label = UnitLabel(k)) {
        label->setText(Latin1(unit));
    }
}

void MainWindow::SetValueText(int k, std::string_view text) {
    if (auto* box = ValueBox(k)) {
        box->setText(Latin1(text));
        // A value wider than its box shows its leading digits, not its end.
        box->setCursorPosition(0);
    }
}

void MainWindow::SetValueBackColour(int k, std::uint32_t bgr) {
    if (auto* box = ValueBox(k)) {
        SetBackground(box, QPalette::Base, toolkit::ColourFromBgr(bgr));
    }
}

void MainWindow::SetTimestampCaption(std::string_view text) {
    m_timestampLabel->setText(Latin1(text));
}

void MainWindow::SetFrameCaption(std::string_view caption) {
    m_chartFrame->setTitle(Latin1(caption));
}

bool MainWindow::BarsTicked() const {
    return m_barsCheckBox->isChecked();
}

ChartControl& MainWindow::Chart() {
    return *m_chartBridge;
}

}  // namespace keldar
