// SPDX-License-Identifier: GPL-3.0-or-later
#include "history_window.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStandardPaths>
#include <QTimeZone>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

#include "parameter_catalogue.h"

namespace keldar {

namespace {

// One colour per trace slot, used both for the plotted line and for the slot's row in the
// statistics, so a row can be matched to its line.
const std::array<QColor, kHistoryTraces> kTraceColours = {QColor(0, 90, 200), QColor(200, 70, 0),
                                                          QColor(0, 130, 60), QColor(140, 50, 170)};
const QColor kRed(200, 0, 0);
const QColor kYellow(190, 150, 0);  // dark enough to see on white
// Row backgrounds for passes in the pass list; paler than kRed and kYellow so the text stays
// readable.
const QColor kRedRow(255, 205, 205);
const QColor kYellowRow(255, 240, 170);

// Column indexes of the pass list. Each plotted parameter adds three columns (min, max, mean) from
// kPassFirst onward. The kPassNumber column also holds, as UserRole data, the pass's index into
// the timeline's passes.
enum PassColumn { kPassNumber, kPassStart, kPassDuration, kPassBeacons, kPassLimits, kPassFirst };

// Seconds since the epoch, rounded to whole milliseconds: 1.2345 s gives 1235 ms and the text
// "1970-01-01 00:00:01.235".
QString UtcText(double seconds) {
    return QDateTime::fromMSecsSinceEpoch(std::llround(seconds * 1000), QTimeZone::utc())
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// Beacon times become fractional seconds, the unit of the plot's time axis.
double Seconds(BeaconTime time) {
    return static_cast<double>(UtcMilliseconds(time)) / 1000;
}

// The caption is passed with its size, so the conversion reads exactly that many characters.
QString Caption(int k) {
    return QString::fromLatin1(Parameter(k).caption.data(),
                               static_cast<int>(Parameter(k).caption.size()));
}

// "Caption [unit]", or the bare caption when the catalogue gives the parameter no unit.
QString CaptionWithUnit(int k) {
    const auto unit = Parameter(k).unit;
    return unit.empty() ? Caption(k)
                        : Caption(k) + QStringLiteral(" [") +
                              QString::fromLatin1(unit.data(), static_cast<int>(unit.size())) +
                              QLatin1Char(']');
}

// At most seven significant digits; 'g' switches to an exponent for large or small values, e.g.
// 12345678 shows as "1.234568e+07".
QString Number(double v) {
    return QString::number(v, 'g', 7);
}

QString ValueWithUnit(int k, double v) {
    const auto unit = Parameter(k).unit;
    QString text = Number(v);
    if (!unit.empty()) {
        text += QLatin1Char(' ') + QString::fromLatin1(unit.data(), static_cast<int>(unit.size()));
    }
    return text;
}

// Rounds to whole seconds and shows minutes:seconds without wrapping into hours: 125.6 s gives
// "2:06", and 3725 s gives "62:05".
QString DurationText(double seconds) {
    const auto whole = static_cast<long long>(std::llround(seconds));
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

bool IsRed(LimitLevel level) {
    return level == LimitLevel::RedLow || level == LimitLevel::RedHigh;
}

// Where the history of these sources is kept between runs: $XDG_CACHE_HOME/keldar/, one file
// for each set of sources. Empty when there is no cache folder.
QString CacheFile(const QStringList& sources) {
    // With no cache folder the path is empty, and the loader then keeps no cache.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (folder.isEmpty()) {
        return {};
    }
    // The key is the first 16 hex digits of a SHA-256 hash of the sources joined by newlines. The
    // same list in the same order finds the same file, while a reordered list gets a file of its
    // own.
    const QByteArray key = QCryptographicHash::hash(sources.join(QLatin1Char('\n')).toUtf8(),
                                                    QCryptographicHash::Sha256)
                               .toHex()
                               .left(16);
    return folder + QStringLiteral("/keldar/history-") + QString::fromLatin1(key) +
           QStringLiteral(".cache");
}

}  // namespace

// The order matters. Limits are read before any snapshot can need them, and the widgets exist
// before the loader, because Show draws into them. SnapshotReady is connected before the first
// Refresh.
HistoryWindow::HistoryWindow(const QStringList& sources, const QString& limitsFile, QWidget* parent)
    : QWidget(parent, Qt::Window), m_sources(sources) {
    setWindowTitle(QStringLiteral("History - Keldar Telemetry Decoder"));
    resize(1200, 700);

    ReadLimits(limitsFile);
    CreateControls();
    LayOut(CreateExportButton());
    std::vector<std::string> paths;
    for (const QString& source : sources) {
        // encodeName gives the file name in the platform's local 8-bit encoding, the form the
        // loader works with.
        paths.push_back(QFile::encodeName(source).toStdString());
    }
    m_loader = std::make_unique<HistoryLoader>(std::move(paths), kDefaultPassGapSeconds,
                                               QFile::encodeName(CacheFile(sources)).toStdString());
    connect(m_loader.get(), &HistoryLoader::SnapshotReady, this, &HistoryWindow::Show);
    m_loader->Refresh();
    // Each tick asks for news only while no read or computation is pending, so refreshes never
    // queue up behind a slow read.
    connect(&m_poll, &QTimer::timeout, this, [this] {
        if (!m_loader->Busy()) {
            m_loader->Refresh();
        }
    });
    m_poll.start(kPollMilliseconds);
    // Gives the pass list its headers while the first read is still running.
    ShowPasses();
}

// Parse problems are kept and appended to the status line each time a snapshot is shown.
void HistoryWindow::ReadLimits(const QString& limitsFile) {
    std::vector<std::string> problems;
    m_limits = ReadParameterLimits(QFile::encodeName(limitsFile).toStdString(), problems);
    for (const std::string& problem : problems) {
        m_limitProblems.append(QFile::decodeName(QByteArray::fromStdString(problem)));
    }
}

void HistoryWindow::CreateControls() {
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("historyStatus"));
    m_status->setWordWrap(true);
    m_status->setText(QStringLiteral("Reading the history..."));

    m_parameterList = new QListWidget(this);
    m_parameterList->setObjectName(QStringLiteral("parameterList"));
    // Rows follow the catalogue order. Row r stands for parameter r + 1, a mapping that
    // AddParameter, RemoveParameter and OnParameterChanged rely on.
    for (const ParameterInfo& parameter : ParameterCatalogue()) {
        auto* item = new QListWidgetItem(Caption(parameter.index), m_parameterList);
        // Items are checkable but not selectable; the check state alone says what is plotted.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    m_parameterList->setMaximumWidth(220);
    connect(m_parameterList, &QListWidget::itemChanged, this, &HistoryWindow::OnParameterChanged);

    m_plot = new toolkit::TimePlot(this);
    m_plot->setObjectName(QStringLiteral("historyPlot"));
    m_plot->setMinimumSize(400, 250);
    // The plot asks this for the text to show at a time under the pointer.
    m_plot->SetDescriber([this](double seconds) { return Describe(seconds); });
    // Statistics cover only the time in view, so they are recomputed whenever the view changes.
    connect(m_plot, &toolkit::TimePlot::TimeInViewChanged, this, [this] { ShowStatistics(); });

    m_statistics = new QTreeWidget(this);
    m_statistics->setObjectName(QStringLiteral("viewStatistics"));
    m_statistics->setRootIsDecorated(false);
    m_statistics->setHeaderLabels({QStringLiteral("In view"), QStringLiteral("Min"),
                                   QStringLiteral("at (UTC)"), QStringLiteral("Max"),
                                   QStringLiteral("at (UTC)"), QStringLiteral("Mean"),
                                   QStringLiteral("Count"), QStringLiteral("Last")});
    m_statistics->setMaximumHeight(130);
    // Wide enough for a full UTC time with milliseconds, plus a margin.
    const int timeWidth =
        fontMetrics().horizontalAdvance(QStringLiteral("2024-05-17 00:00:00.000")) + 12;
    m_statistics->setColumnWidth(0, 200);
    m_statistics->setColumnWidth(2, timeWidth);
    m_statistics->setColumnWidth(4, timeWidth);

    m_passList = new QTreeWidget(this);
    m_passList->setObjectName(QStringLiteral("passList"));
    m_passList->setRootIsDecorated(false);
    m_passList->setUniformRowHeights(true);
    m_passList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Clicking or activating a pass zooms the plot to it.
    connect(m_passList, &QTreeWidget::itemClicked, this, [this] { OnPassChosen(); });
    connect(m_passList, &QTreeWidget::itemActivated, this, [this] { OnPassChosen(); });
}

QPushButton* HistoryWindow::CreateExportButton() {
    auto* exportButton = new QPushButton(QStringLiteral("Export"), this);
    exportButton->setObjectName(QStringLiteral("exportButton"));
    auto* exportMenu = new QMenu(exportButton);
    // Each row becomes one menu action: `passes` picks the chosen passes rather than the time in
    // view, and `json` picks JSON Lines rather than CSV.
    const struct {
        const char* name;
        const char* text;
        bool passes;
        bool json;
    } exports[] = {
        {"exportViewCsv", "Time in view as CSV...", false, false},
        {"exportViewJson", "Time in view as JSON Lines...", false, true},
        {"exportPassesCsv", "Chosen passes as CSV...", true, false},
        {"exportPassesJson", "Chosen passes as JSON Lines...", true, true},
    };
    for (const auto& e : exports) {
        QAction* action = exportMenu->addAction(QString::fromLatin1(e.text));
        action->setObjectName(QString::fromLatin1(e.name));
        connect(action, &QAction::triggered, this,
                [this, passes = e.passes, json = e.json] { Export(passes, json); });
    }
    exportButton->setMenu(exportMenu);
    // The default asks with the platform dialog; SetSaveDialog can replace it after construction.
    m_askSavePath = [](QWidget* parent, const QString& proposed, const QString& filter) {
        return QFileDialog::getSaveFileName(parent, QStringLiteral("Export"), proposed, filter);
    };
    return exportButton;
}

// The plot sits above the statistics, and that column sits between the parameter list and the pass
// list. Only the middle column gets extra width when the window grows.
void HistoryWindow::LayOut(QPushButton* exportButton) {
    auto* middle = new QSplitter(Qt::Vertical, this);
    middle->addWidget(m_plot);
    middle->addWidget(m_statistics);
    middle->setStretchFactor(0, 1);
    auto* sides = new QSplitter(Qt::Horizontal, this);
    sides->addWidget(m_parameterList);
    sides->addWidget(middle);
    sides->addWidget(m_passList);
    sides->setStretchFactor(1, 1);
    sides->setSizes({200, 700, 460});
    auto* top = new QHBoxLayout;
    top->addWidget(m_status, 1);
    top->addWidget(exportButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(sides, 1);
}

// A parameter already plotted keeps its slot and returns true. Otherwise it takes the first slot
// holding 0: slots {3, 0, 7, 0} plus 5 become {3, 5, 7, 0}.
bool HistoryWindow::AddParameter(int k) {
    if (std::find(m_parameters.begin(), m_parameters.end(), k) != m_parameters.end()) {
        return true;
    }
    auto free = std::find(m_parameters.begin(), m_parameters.end(), 0);
    if (free == m_parameters.end()) {
        return false;
    }
    *free = k;
    // Raising m_updatingList keeps the itemChanged signal from this setCheckState from re-entering
    // OnParameterChanged.
    m_updatingList = true;
    m_parameterList->item(k - 1)->setCheckState(Qt::Checked);
    m_updatingList = false;
    // The loader computes the values off the window's thread; the trace appears when its snapshot
    // reaches Show.
    m_loader->SetParameters(m_parameters);
    return true;
}

// The freed slot becomes 0 and leaves a hole, which the next AddParameter fills first. A parameter
// that is not plotted changes nothing.
void HistoryWindow::RemoveParameter(int k) {
    auto slot = std::find(m_parameters.begin(), m_parameters.end(), k);
    if (slot == m_parameters.end()) {
        return;
    }
    *slot = 0;
    m_updatingList = true;
    m_parameterList->item(k - 1)->setCheckState(Qt::Unchecked);
    m_updatingList = false;
    m_loader->SetParameters(m_parameters);
}

void HistoryWindow::OnParameterChanged(QListWidgetItem* item) {
    // Ignores check changes made by code here rather than by the user.
    if (m_updatingList) {
        return;
    }
    // Row r is parameter r + 1.
    const int k = m_parameterList->row(item) + 1;
    if (item->checkState() == Qt::Checked) {
        if (!AddParameter(k)) {
            // With all four slots taken, the check the user just set is taken back, under the same
            // guard.
            m_updatingList = true;
            item->setCheckState(Qt::Unchecked);
            m_updatingList = false;
            m_status->setText(QStringLiteral("At most four parameters at once"));
        }
    } else {
        RemoveParameter(k);
    }
}

void HistoryWindow::Show(std::shared_ptr<const HistorySnapshot> snapshot) {
    // `first`, `newTimeline` and `following` are all judged against the old snapshot and the old
    // span. They must be computed before m_snapshot is replaced and before SetTimeSpan widens the
    // span. A new timeline is recognised by pointer identity.
    const bool first = !m_snapshot;
    const bool newTimeline = first || snapshot->timeline != m_snapshot->timeline;
    // A view that reaches the newest beacon follows the new ones.
    const bool following = !first && m_plot->TimeInView().upper >= m_plot->TimeSpan().upper;
    const QCPRange view = m_plot->TimeInView();
    m_snapshot = std::move(snapshot);
    const HistoryTimeline& timeline = *m_snapshot->timeline;
    // An empty timeline leaves the plot's span as it was.
    if (newTimeline && !timeline.seconds.empty()) {
        m_plot->SetTimeSpan(timeline.seconds.front(), timeline.seconds.back());
    }

    for (int slot = 0; slot < kHistoryTraces; ++slot) {
        const auto s = static_cast<std::size_t>(slot);
        const int k = m_snapshot->parameters[s];
        const auto& series = m_snapshot->series[s];
        // A free slot, or one whose values are not computed yet, has its trace and limit marks
        // removed.
        if (k == 0 || !series) {
            if (m_plot->HasTrace(slot)) {
                m_plot->RemoveTrace(slot);
            }
            m_shown[s].reset();
            DrawLimits(slot, 0);
            continue;
        }
        // The same series object is already drawn, so its points are not rebuilt.
        if (series == m_shown[s]) {
            continue;
        }
        // The line breaks between passes: a gap point between them draws nothing.
        QVector<QCPGraphData> points;
        // The values run in parallel with timeline.seconds and passOf, one per beacon. The pass
        // count bounds the gap points, which number one fewer than the passes.
        const std::size_t pointCount = series->size() + timeline.passes.size();
        points.reserve(static_cast<qsizetype>(pointCount));
        for (std::size_t i = 0; i < series->size(); ++i) {
            // A NaN point halfway between two passes breaks the line. A pass ending at 100 s and
            // the next starting at 700 s get a NaN at 400 s.
            if (i > 0 && timeline.passOf[i] != timeline.passOf[i - 1]) {
                points.append(QCPGraphData((timeline.seconds[i - 1] + timeline.seconds[i]) / 2,
                                           std::numeric_limits<double>::quiet_NaN()));
            }
            points.append(QCPGraphData(timeline.seconds[i], (*series)[i]));
        }
        m_plot->SetTrace(slot, CaptionWithUnit(k), kTraceColours[s], points);
        m_shown[s] = series;
        DrawLimits(slot, k);
    }

    // The first snapshot shows the whole span. Afterwards only a following view moves, and only
    // when the timeline changed. It keeps its width and puts the newest beacon 2% from the right
    // edge: a 600 s view with the newest beacon at 1000 s becomes 412 to 1012 s.
    if (first) {
        m_plot->ShowEverything();
    } else if (newTimeline && following) {
        const double width = view.size();
        m_plot->ShowTime(m_plot->TimeSpan().upper - width * 0.98,
                         m_plot->TimeSpan().upper + width * 0.02);
    }
    // A queued replot merges with any other replot asked for before control returns to the event
    // loop.
    m_plot->replot(QCustomPlot::rpQueuedReplot);
    // The pass list, statistics and status are rebuilt from every new snapshot, even when no trace
    // changed.
    ShowPasses();
    ShowStatistics();
    ShowStatus();
    emit SnapshotShown();
}

// Removes whatever an earlier call drew for this slot, found by its tag. It walks backwards so
// that each removal leaves the indexes still to visit in place. With k == 0 it only clears.
void HistoryWindow::DrawLimits(int slot, int k) {
    // Limit lines and marks belong to the slot's axis; they go with the trace they were for.
    const QString tag = QStringLiteral("limits-%1").arg(slot);
    for (int i = m_plot->itemCount() - 1; i >= 0; --i) {
        if (m_plot->item(i)->objectName() == tag) {
            m_plot->removeItem(i);
        }
    }
    for (int i = m_plot->graphCount() - 1; i >= 0; --i) {
        if (m_plot->graph(i)->objectName() == tag) {
            m_plot->removeGraph(i);
        }
    }
    // Nothing more to draw without limits for k; the limit level of the values needs a snapshot.
    if (k == 0 || !m_limits.Of(k).Any() || !m_snapshot) {
        return;
    }
    const ParameterLimit& limit = m_limits.Of(k);
    QCPAxis* axis = m_plot->ValueAxis(slot);
    // Up to four horizontal lines; a limit the file does not give is skipped.
    const std::pair<const std::optional<double>*, QColor> lines[] = {{&limit.redLow, kRed},
                                                                     {&limit.yellowLow, kYellow},
                                                                     {&limit.yellowHigh, kYellow},
                                                                     {&limit.redHigh, kRed}};
    for (const auto& [value, colour] : lines) {
        if (!*value) {
            continue;
        }
        auto* line = new QCPItemStraightLine(m_plot);
        line->setObjectName(tag);
        line->setClipAxisRect(m_plot->axisRect());
        line->point1->setAxes(m_plot->xAxis, axis);
        line->point2->setAxes(m_plot->xAxis, axis);
        // Two points at x 0 and 1 only fix the direction; a straight-line item runs across the
        // whole axis rect, to which it is clipped.
        line->point1->setCoords(0, **value);
        line->point2->setCoords(1, **value);
        line->setPen(QPen(colour, 1, Qt::DashLine));
    }
    // Points out of their limits are marked: a ring for yellow, a filled dot for red, so the
    // mark reads without its colour.
    const HistoryTimeline& timeline = *m_snapshot->timeline;
    const auto& series = *m_snapshot->series[static_cast<std::size_t>(slot)];
    QVector<QCPGraphData> yellow, red;
    // Every value outside its limits gets a mark at its beacon time; values within them get none.
    for (std::size_t i = 0; i < series.size(); ++i) {
        const LimitLevel level = limit.Level(series[i]);
        if (level != LimitLevel::Within) {
            (IsRed(level) ? red : yellow).append(QCPGraphData(timeline.seconds[i], series[i]));
        }
    }
    // One scatter graph per colour, only when it has points, tagged like the lines so the next
    // call removes it.
    for (auto* points : {&yellow, &red}) {
        if (points->isEmpty()) {
            continue;
        }
        const bool isRed = points == &red;
        QCPGraph* marks = m_plot->addGraph(m_plot->xAxis, axis);
        marks->setObjectName(tag);
        marks->setLineStyle(QCPGraph::lsNone);
        marks->setScatterStyle(
            QCPScatterStyle(isRed ? QCPScatterStyle::ssDisc : QCPScatterStyle::ssCircle,
                            isRed ? kRed : kYellow, isRed ? kRed : Qt::white, 6));
        // The points come in timeline order, which Describe's binary search also takes as
        // ascending, so they are passed as already sorted.
        marks->data()->set(*points, true);
    }
}

// Rebuilds the whole list. The headers follow m_parameters, so a change of parameters adds its
// columns at once; the values come from the pass summaries. There are five fixed columns and three
// for each plotted parameter: two parameters give 11 columns.
void HistoryWindow::ShowPasses() {
    QStringList headers = {QStringLiteral("Pass"), QStringLiteral("Start (UTC)"),
                           QStringLiteral("Duration"), QStringLiteral("Beacons"),
                           QStringLiteral("Limits")};
    std::vector<int> traced;
    for (int k : m_parameters) {
        if (k != 0) {
            traced.push_back(k);
            for (const char* what : {"min", "max", "mean"}) {
                headers.append(Caption(k) + QLatin1Char(' ') + QLatin1String(what));
            }
        }
    }
    // The current pass is remembered by its index into the timeline, so it survives the rebuild.
    const int chosen = m_passList->currentItem() != nullptr
                           ? m_passList->currentItem()->data(kPassNumber, Qt::UserRole).toInt()
                           : -1;
    // Updates stay off while the list is cleared and refilled, so it repaints once.
    m_passList->setUpdatesEnabled(false);
    m_passList->clear();
    m_passList->setColumnCount(static_cast<int>(headers.size()));
    m_passList->setHeaderLabels(headers);
    const int timeWidth =
        fontMetrics().horizontalAdvance(QStringLiteral("2024-05-17 00:00:00.000")) + 12;
    m_passList->setColumnWidth(kPassNumber,
                               fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    m_passList->setColumnWidth(kPassStart, timeWidth);
    if (m_snapshot) {
        QList<QTreeWidgetItem*> items;
        const auto& passes = m_snapshot->timeline->passes;
        items.reserve(static_cast<qsizetype>(passes.size()));
        for (std::size_t p = 0; p < passes.size(); ++p) {
            const PassSummary& pass = passes[p];
            auto* item = new QTreeWidgetItem;
            // The UserRole index locates the pass in the timeline, and the number shown is the
            // pass's own.
            item->setData(kPassNumber, Qt::UserRole, static_cast<int>(p));
            item->setText(kPassNumber, QString::number(pass.number));
            item->setText(kPassStart, UtcText(Seconds(pass.start)));
            item->setText(kPassDuration, DurationText(Seconds(pass.end) - Seconds(pass.start)));
            item->setText(kPassBeacons, QString::number(pass.beacons));
            // The worst limit any value of the pass reached, and which values.
            bool anyRed = false;
            QStringList outside;
            // Every catalogue parameter is checked, plotted or not, against its limits through the
            // pass's minimum and maximum. Without limits the loop does not run. A pass whose
            // maximum is 55 against a red high of 50 is red for that parameter.
            for (int k = 1; k <= kParameterCount && !m_limits.Empty(); ++k) {
                const ParameterLimit& limit = m_limits.Of(k);
                const ValueSummary& value = pass.values[static_cast<std::size_t>(k)];
                const LimitLevel low = limit.Level(value.min), high = limit.Level(value.max);
                if (low != LimitLevel::Within || high != LimitLevel::Within) {
                    const bool red = IsRed(low) || IsRed(high);
                    anyRed = anyRed || red;
                    outside.append(Caption(k) +
                                   (red ? QStringLiteral(" (red)") : QStringLiteral(" (yellow)")));
                }
            }
            if (!outside.isEmpty()) {
                item->setText(kPassLimits,
                              anyRed ? QStringLiteral("red") : QStringLiteral("yellow"));
                item->setToolTip(kPassLimits, outside.join(QLatin1Char('\n')));
                // The row takes the colour of its worst limit across every column.
                for (int column = 0; column < headers.size(); ++column) {
                    item->setBackground(column, anyRed ? kRedRow : kYellowRow);
                }
            }
            // Min, max and mean of each plotted parameter, in slot order, from kPassFirst on.
            int column = kPassFirst;
            for (int k : traced) {
                const ValueSummary& value = pass.values[static_cast<std::size_t>(k)];
                item->setText(column++, Number(value.min));
                item->setText(column++, Number(value.max));
                item->setText(column++, Number(pass.Mean(k)));
            }
            items.append(item);
        }
        m_passList->addTopLevelItems(items);
        // The remembered pass is chosen again if its index still exists; new passes are appended,
        // so earlier indexes keep their pass.
        if (chosen >= 0 && chosen < static_cast<int>(items.size())) {
            m_passList->setCurrentItem(items[chosen]);
        }
    }
    m_passList->setUpdatesEnabled(true);
}

void HistoryWindow::OnPassChosen() {
    const QTreeWidgetItem* item = m_passList->currentItem();
    if (item == nullptr || !m_snapshot) {
        return;
    }
    const int p = item->data(kPassNumber, Qt::UserRole).toInt();
    const PassSummary& pass = m_snapshot->timeline->passes[static_cast<std::size_t>(p)];
    const double start = Seconds(pass.start), end = Seconds(pass.end);
    // A margin on each side of 5% of the pass, but at least 10 s. A 600 s pass gets 30 s, and a 60
    // s pass gets 10 s.
    const double margin = std::max(10.0, (end - start) * 0.05);
    m_plot->ShowTime(start - margin, end + margin);
}

// One row per slot with values, in slot order. Count is always shown; the other columns stay blank
// when no beacon lies in view.
void HistoryWindow::ShowStatistics() {
    m_statistics->clear();
    if (!m_snapshot) {
        return;
    }
    const QCPRange view = m_plot->TimeInView();
    for (int slot = 0; slot < kHistoryTraces; ++slot) {
        const auto s = static_cast<std::size_t>(slot);
        const int k = m_snapshot->parameters[s];
        if (k == 0 || !m_snapshot->series[s]) {
            continue;
        }
        const RangeStatistics in = StatisticsInRange(
            m_snapshot->timeline->seconds, *m_snapshot->series[s], view.lower, view.upper);
        auto* item = new QTreeWidgetItem(m_statistics);
        item->setText(0, CaptionWithUnit(k));
        item->setForeground(0, kTraceColours[s]);
        item->setText(6, QString::number(in.count));
        if (in.count > 0) {
            item->setText(1, Number(in.min));
            item->setText(2, UtcText(in.minSeconds));
            item->setText(3, Number(in.max));
            item->setText(4, UtcText(in.maxSeconds));
            item->setText(5, Number(in.mean));
            item->setText(7, Number(in.last));
        }
    }
}

void HistoryWindow::ShowStatus() {
    if (!m_snapshot) {
        return;
    }
    const HistoryTimeline& timeline = *m_snapshot->timeline;
    QString text = QStringLiteral("%1 beacons in %2 passes from %3 captures")
                       .arg(timeline.seconds.size())
                       .arg(timeline.passes.size())
                       .arg(timeline.captures);
    if (timeline.withoutTime > 0) {
        text += QStringLiteral(" - %1 beacons without a time").arg(timeline.withoutTime);
    }
    if (timeline.duplicates > 0) {
        text += QStringLiteral(" - %1 duplicates").arg(timeline.duplicates);
    }
    for (const std::string& problem : m_snapshot->problems) {
        // Loader problems are read as local 8-bit text, limit problems already converted in
        // ReadLimits.
        text += QStringLiteral(" - ") + QString::fromLocal8Bit(problem.c_str());
    }
    for (const QString& problem : m_limitProblems) {
        text += QStringLiteral(" - ") + problem;
    }
    m_status->setText(text);
}

// The spans are in UTC milliseconds. Pass spans come from every selected row (several can be
// selected), and the time in view from the plot.
void HistoryWindow::Export(bool passes, bool json) {
    if (!m_snapshot) {
        return;
    }
    std::vector<TimeSpan> spans;
    if (passes) {
        for (const QTreeWidgetItem* item : m_passList->selectedItems()) {
            const PassSummary& pass = m_snapshot->timeline->passes[static_cast<std::size_t>(
                item->data(kPassNumber, Qt::UserRole).toInt())];
            spans.push_back({UtcMilliseconds(pass.start), UtcMilliseconds(pass.end)});
        }
        // Nothing is asked or written without at least one chosen pass.
        if (spans.empty()) {
            m_status->setText(QStringLiteral("Choose one or more passes in the list first"));
            return;
        }
    } else {
        const QCPRange view = m_plot->TimeInView();
        // Rounded inward so the span stays inside the view: 10.0004 to 20.9996 s becomes 10001 to
        // 20999 ms.
        spans.push_back({static_cast<std::int64_t>(std::ceil(view.lower * 1000)),
                         static_cast<std::int64_t>(std::floor(view.upper * 1000))});
    }
    // The proposed file lies in the first source when that is a folder; otherwise only a file name
    // is proposed.
    const QString folder = m_sources.isEmpty() || !QFileInfo(m_sources.first()).isDir()
                               ? QString()
                               : m_sources.first() + QLatin1Char('/');
    const QString path = m_askSavePath(
        this, folder + (json ? QStringLiteral("history.jsonl") : QStringLiteral("history.csv")),
        json ? QStringLiteral("JSON Lines (*.jsonl)") : QStringLiteral("CSV files (*.csv)"));
    // An empty path means the user cancelled, and nothing is written.
    if (path.isEmpty()) {
        return;
    }
    m_status->setText(QStringLiteral("Writing ") + path + QStringLiteral("..."));
    m_loader->Export(std::move(spans), json ? OutputSelector::Json : OutputSelector::Csv,
                     QFile::encodeName(path).toStdString(), [this](const QString& result) {
                         m_status->setText(result);
                         emit ExportDone(result);
                     });
}

// Finds the beacon nearest to `seconds` and describes it. lower_bound gives the first time not
// before it, and the earlier neighbour wins only when strictly nearer. With times 10 and 20, 14
// picks 10, while 15, an even tie, picks 20.
QString HistoryWindow::Describe(double seconds) const {
    if (!m_snapshot || m_snapshot->timeline->seconds.empty()) {
        return {};
    }
    const auto& times = m_snapshot->timeline->seconds;
    auto it = std::lower_bound(times.begin(), times.end(), seconds);
    if (it == times.end() || (it != times.begin() && seconds - *(it - 1) < *it - seconds)) {
        --it;
    }
    const auto i = static_cast<std::size_t>(it - times.begin());
    // Only a beacon drawn near the pointer.
    if (std::fabs(m_plot->xAxis->coordToPixel(*it) - m_plot->xAxis->coordToPixel(seconds)) > 8) {
        return {};
    }
    // The time, the pass of the beacon through passOf, then each plotted value at the same index.
    QStringList lines = {UtcText(*it) + QStringLiteral(" UTC"),
                         QStringLiteral("Pass %1").arg(
                             m_snapshot->timeline->passes[m_snapshot->timeline->passOf[i]].number)};
    for (int slot = 0; slot < kHistoryTraces; ++slot) {
        const auto s = static_cast<std::size_t>(slot);
        const int k = m_snapshot->parameters[s];
        if (k != 0 && m_snapshot->series[s]) {
            lines.append(Caption(k) + QStringLiteral(": ") +
                         ValueWithUnit(k, (*m_snapshot->series[s])[i]));
        }
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace keldar
