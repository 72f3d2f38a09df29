// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_view.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <algorithm>
#include <initializer_list>

#include "chart.h"
#include "info_window.h"
#include "option_group.h"
#include "picture_box.h"
#include "scroll_bar.h"
#include "status_line.h"
#include "twips.h"
#include "value_box.h"

namespace keldar {

using toolkit::Pixels;
using toolkit::TwipsRect;

namespace {

constexpr QRgb kFormBackground = qRgb(240, 240, 240);
// Grey, yet at 5.5:1 against the window's background: readable text asks for 4.5:1 at least.
constexpr QRgb kStatusText = qRgb(96, 96, 96);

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

void SetBackground(QWidget* widget, QPalette::ColorRole role, QColor colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

}  // namespace

QString Latin1(std::string_view bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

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

MainView::MainView(QMainWindow& window) : window(window) {
    SetUpWindow();
    inner = new QWidget(&window);
    inner->setMinimumSize(DesignInnerSize());
    inner->resize(DesignInnerSize());
    inner->setAutoFillBackground(true);
    window.setCentralWidget(inner);

    // The rule under the menu bar runs on past the right edge and is cut off there.
    menuRule = new QFrame(inner);
    menuRule->setFrameShape(QFrame::HLine);
    menuRule->setFrameShadow(QFrame::Plain);
    menuRule->setLineWidth(1);
    menuRule->setGeometry(TwipsRect(0, 120, 13560, 15));
    Place(menuRule, kTakesWidth);

    BuildGrid();
    BuildChart();
    BuildBottomBar();
    // The screenshot canvas: never visible; its image is in pixels and persists.
    screenshotCanvas = new toolkit::PictureBox(inner);
    screenshotCanvas->setVisible(false);
    BuildMenus();
    NameControls();
    Arrange();
    // The drop-down menus are windows of their own and do not take the window's font by
    // themselves: one font for the menu bar and every menu, its overflow menu included.
    window.menuBar()->setFont(window.font());
    for (QMenu* menu : window.menuBar()->findChildren<QMenu*>()) {
        menu->setFont(window.font());
    }
}

MainView::~MainView() = default;

void MainView::SetUpWindow() {
    // "MS Sans Serif" is a Windows bitmap font; Arial, or its metric twin, is the closest.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Arial"),
                                QStringLiteral("Liberation Sans")});
    QFont::insertSubstitutions(QStringLiteral("Arial Narrow"),
                               {QStringLiteral("Liberation Sans Narrow")});

    window.setWindowTitle(QStringLiteral("Keldar Telemetry Decoder (Tolvek)"));
    window.setWindowIcon(ProgramIcon());
    window.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    window.setFont(DesignFont(QStringLiteral("MS Sans Serif"), 8.25));
    SetBackground(&window, QPalette::Window, QColor(kFormBackground));
}

// The parameter grid: selector, value box and unit label of each parameter.
void MainView::BuildGrid() {
    parameterSelectors = new toolkit::OptionButtonGroup(inner, kParameterControls, 1);
    for (int k = 1; k < kParameterControls; ++k) {
        auto* option = parameterSelectors->Button(k);
        auto* value = new toolkit::ValueBox(inner);
        SetBackground(value, QPalette::Base, toolkit::ColourFromBgr(kValueBoxColour));
        auto* unit = new QLabel(inner);
        m_valueBoxes[static_cast<std::size_t>(k)] = value;
        m_unitLabels[static_cast<std::size_t>(k)] = unit;
        const CellPlace place = PlaceOfParameter(k);
        const int top = kCellTop0 + place.row * kRowPitch;
        const auto column = static_cast<std::size_t>(place.column);
        option->setGeometry(TwipsRect(kOptionLeft[column], top, 2055, 315));
        value->setGeometry(TwipsRect(kValueLeft[column], top, 735, 285));
        unit->setGeometry(TwipsRect(kUnitLeft[column], top, 495, 255));
    }
    ValueBox(23)->setFont(DesignFont(QStringLiteral("Arial Narrow"), 8.25));
}

void MainView::BuildChart() {
    chartFrame = new QGroupBox(inner);
    chartFrame->setGeometry(TwipsRect(120, 2760, 11055, 4335));
    chartFrame->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 9.75, true));
    chart = new toolkit::Chart(chartFrame);
    chart->setGeometry(TwipsRect(120, 240, 10815, 3975));
    chart->setFont(window.font());
    chart->setToolTip(QStringLiteral("graphical value"));
    Place(chartFrame, kTakesWidth | kTakesHeight);
    Place(chart, kTakesWidth | kTakesHeight);
    m_chartBridge = std::make_unique<ChartBridge>(*chart);
    barsCheckBox = new QCheckBox(QStringLiteral("B"), chartFrame);
    barsCheckBox->setGeometry(TwipsRect(10560, 4080, 375, 195));
    barsCheckBox->setFont(window.font());
    barsCheckBox->setChecked(true);
    // The box is 25 pixels wide: the caption fits only close beside the indicator.
    // It overlaps the chart's lower edge: a background of its own keeps the chart's white
    // from showing through beside the caption.
    barsCheckBox->setStyleSheet(
        QStringLiteral("QCheckBox { spacing: 2px; background-color: rgb(240, 240, 240); }"));
    Place(barsCheckBox, kFollowsRight | kFollowsBottom);

    timestampLabel = new QLabel(inner);
    timestampLabel->setGeometry(TwipsRect(6720, 2520, 4455, 255));
    timestampLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    timestampLabel->setTextFormat(Qt::PlainText);
    timestampLabel->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 8.25, true));
    Place(timestampLabel, kFollowsRight);  // right-aligned over the chart's right edge
}

void MainView::BuildBottomBar() {
    screenshotButton = new QPushButton(QStringLiteral("S"), inner);
    screenshotButton->setGeometry(TwipsRect(120, 7200, 495, 255));
    statusLine = new StatusLine(inner);
    SetBackground(statusLine, QPalette::Base, QColor(kFormBackground));
    SetBackground(statusLine, QPalette::Text, QColor(kStatusText));
    counter = new QLineEdit(inner);
    counter->setReadOnly(true);
    counter->setFrame(false);
    counter->setAlignment(Qt::AlignRight);
    SetBackground(counter, QPalette::Base, QColor(kFormBackground));
    SetBackground(counter, QPalette::Text,
                  QApplication::palette("QMenu").color(QPalette::WindowText));
    // The counter grows to the left, into the end of the status line, until the widest counter
    // text shows whole; its right edge stays where it is.
    const int counterRight = Pixels(8880 + 855);
    const int counterWidth = std::max(
        Pixels(855), counter->fontMetrics().horizontalAdvance(QLatin1String(kWidestCounterText)) +
                         kLineEditTextMargins);
    counter->setGeometry(counterRight - counterWidth, Pixels(7200), counterWidth, Pixels(285));
    const int statusLeft = Pixels(720);
    const int statusRight = counterRight - counterWidth - Pixels(8880 - 8775);
    statusLine->setGeometry(statusLeft, Pixels(7200), statusRight - statusLeft, Pixels(285));
    beaconScrollBar = new toolkit::ScrollBar(inner);
    beaconScrollBar->setGeometry(TwipsRect(9840, 7200, 1335, 375));
    Place(screenshotButton, kFollowsBottom);
    Place(statusLine, kTakesWidth | kFollowsBottom);
    Place(counter, kFollowsRight | kFollowsBottom);
    Place(beaconScrollBar, kFollowsRight | kFollowsBottom);
}

QSize MainView::DesignInnerSize() {
    return {Pixels(kInnerWidth), Pixels(kInnerHeight)};
}

void MainView::Place(QWidget* widget, unsigned follow) {
    m_placements.push_back({widget, widget->geometry(), follow});
}

void MainView::Arrange() {
    const QSize extra = inner->size() - DesignInnerSize();
    const int dx = std::max(extra.width(), 0);
    const int dy = std::max(extra.height(), 0);
    for (const Placement& place : m_placements) {
        QRect at = place.design;
        at.adjust((place.follow & kFollowsRight) != 0 ? dx : 0,
                  (place.follow & kFollowsBottom) != 0 ? dy : 0,
                  (place.follow & (kFollowsRight | kTakesWidth)) != 0 ? dx : 0,
                  (place.follow & (kFollowsBottom | kTakesHeight)) != 0 ? dy : 0);
        place.widget->setGeometry(at);
    }
    screenshotCanvas->setGeometry(0, 0, inner->width(), inner->height());
}

void MainView::BuildMenus() {
    QMenuBar* bar = window.menuBar();
    fileMenu = bar->addMenu(QStringLiteral("File"));
    openAction = fileMenu->addAction(QStringLiteral("Open"));
    historyAction = fileMenu->addAction(QStringLiteral("History..."));
    receiveAction = fileMenu->addAction(QStringLiteral("Receive from Modem..."));
    stopReceivingAction = fileMenu->addAction(QStringLiteral("Stop Receiving"));
    stopReceivingAction->setEnabled(false);
    frameLogAction = fileMenu->addAction(QStringLiteral("Frame Log..."));
    exitAction = fileMenu->addAction(QStringLiteral("Exit"));
    // Enabled while beacons are stored and no pass runs.
    tlmFileMenu = bar->addMenu(QStringLiteral("TLM File"));
    writeCsvAction = tlmFileMenu->addAction(QStringLiteral("Write CSV File"));
    writeTlmAction = tlmFileMenu->addAction(QStringLiteral("Write TLM File"));
    // A title without items that acts when chosen.
    infoAction = bar->addAction(QStringLiteral("Info"));
}

QString MainView::GridControlName(const char* role, int k) {
    return QLatin1String(role) + QString::number(k);
}

void MainView::NameControls() {
    for (int k = 1; k < kParameterControls; ++k) {
        Selector(k)->setObjectName(GridControlName("parameterSelector", k));
        ValueBox(k)->setObjectName(GridControlName("valueBox", k));
        UnitLabel(k)->setObjectName(GridControlName("unitLabel", k));
    }
    const std::initializer_list<std::pair<QObject*, const char*>> named = {
        {inner, "innerArea"},
        {chartFrame, "chartFrame"},
        {chart, "chart"},
        {barsCheckBox, "barsCheckBox"},
        {timestampLabel, "timestampLabel"},
        {menuRule, "menuRule"},
        {screenshotButton, "screenshotButton"},
        {statusLine, "statusLine"},
        {counter, "counter"},
        {beaconScrollBar, "beaconScrollBar"},
        {screenshotCanvas, "screenshotCanvas"},
        {fileMenu, "fileMenu"},
        {openAction, "openAction"},
        {historyAction, "historyAction"},
        {receiveAction, "receiveAction"},
        {stopReceivingAction, "stopReceivingAction"},
        {frameLogAction, "frameLogAction"},
        {exitAction, "exitAction"},
        {tlmFileMenu, "tlmFileMenu"},
        {writeCsvAction, "writeCsvAction"},
        {writeTlmAction, "writeTlmAction"},
        {infoAction, "infoAction"},
    };
    for (const auto& [object, name] : named) {
        object->setObjectName(QLatin1String(name));
    }
}

void MainView::FitSelectorCaptions() {
    // The substitute for the design's font is wider than the design's, so the longest
    // captions would be cut off. Every selector takes the largest size at which all fit.
    QFont captions = window.font();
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

void MainView::ClearValueBoxes() {
    for (int k = 1; k <= kParameterCount; ++k) {
        ValueBox(k)->clear();
        SetValueLimit(k, LimitLevel::Within, {});
    }
}

toolkit::OptionButton* MainView::Selector(int k) const {
    return parameterSelectors->Button(k);
}

QLineEdit* MainView::ValueBox(int k) const {
    return k >= 1 && k < kParameterControls ? m_valueBoxes[static_cast<std::size_t>(k)] : nullptr;
}

QLabel* MainView::UnitLabel(int k) const {
    return k >= 1 && k < kParameterControls ? m_unitLabels[static_cast<std::size_t>(k)] : nullptr;
}

// What the browser and the chart loading write.

int MainView::ReadScrollPosition() const {
    return beaconScrollBar->Value();
}

void MainView::SetCounterText(std::string_view text) {
    counter->setText(Latin1(text));
}

void MainView::SetScrollMaximum(int maximum) {
    beaconScrollBar->SetMax(maximum);
}

void MainView::SetScrollPosition(int position) {
    beaconScrollBar->SetValue(position);
}

void MainView::SelectParameter(int k) {
    parameterSelectors->SetValue(k, true);
}

void MainView::SetSelectorCaption(int k, std::string_view caption) {
    if (auto* option = Selector(k)) {
        option->setText(Latin1(caption));
    }
}

std::string MainView::SelectorCaption(int k) const {
    const auto* option = Selector(k);
    return option != nullptr ? option->text().toLatin1().toStdString() : std::string();
}

void MainView::SetSelectorValue(int k, bool selected) {
    parameterSelectors->SetValue(k, selected);
}

void MainView::SetUnitCaption(int k, std::string_view unit) {
    if (auto* label = UnitLabel(k)) {
        label->setText(Latin1(unit));
    }
}

void MainView::SetValueText(int k, std::string_view text) {
    if (auto* box = ValueBox(k)) {
        box->setText(Latin1(text));
        // A value wider than its box shows its leading digits, not its end.
        box->setCursorPosition(0);
    }
}

void MainView::SetValueBackColour(int k, std::uint32_t bgr) {
    if (auto* box = ValueBox(k)) {
        SetBackground(box, QPalette::Base, toolkit::ColourFromBgr(bgr));
    }
}

void MainView::SetValueLimit(int k, LimitLevel level, std::string_view hover) {
    auto* box = qobject_cast<toolkit::ValueBox*>(ValueBox(k));
    if (!box) {
        return;
    }
    // Dark red and dark amber read on white and on the selected box's pale yellow alike; the
    // glyph says the side, doubled for red, for those who do not tell the colours apart.
    const QColor red(0xC0, 0x00, 0x00);
    const QColor amber(0xB0, 0x60, 0x00);
    switch (level) {
        case LimitLevel::Within:
            box->SetMark(QString(), QColor(), QString());
            return;
        case LimitLevel::YellowLow:
            box->SetMark(QStringLiteral("\u25BC"), amber, Latin1(hover));
            return;
        case LimitLevel::YellowHigh:
            box->SetMark(QStringLiteral("\u25B2"), amber, Latin1(hover));
            return;
        case LimitLevel::RedLow:
            box->SetMark(QStringLiteral("\u25BC\u25BC"), red, Latin1(hover));
            return;
        case LimitLevel::RedHigh:
            box->SetMark(QStringLiteral("\u25B2\u25B2"), red, Latin1(hover));
            return;
    }
}

void MainView::SetTimestampCaption(std::string_view text) {
    timestampLabel->setText(Latin1(text));
}

void MainView::SetFrameCaption(std::string_view caption) {
    chartFrame->setTitle(Latin1(caption));
}

bool MainView::BarsTicked() const {
    return barsCheckBox->isChecked();
}

ChartControl& MainView::Chart() {
    return *m_chartBridge;
}

}  // namespace keldar
