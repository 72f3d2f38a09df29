// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "history_loader.h"
#include "parameter_limits.h"
#include "time_plot.h"

namespace keldar {

// The station history in a window of its own: up to four parameters on a UTC time axis, the
// passes beside the plot, statistics of the time in view, limits when limits.ini gives some.
// It reads its sources off the window's thread and, while they grow (a capture being
// recorded), shows the new beacons within two seconds; a view that ends at the newest beacon
// follows them.
//
// Controls by name: historyStatus, parameterList (check up to four), historyPlot, passList,
// viewStatistics, exportButton with the actions exportViewCsv, exportViewJson,
// exportPassesCsv and exportPassesJson (the time in view or the chosen passes, as
// keldar-decode --csv and --json write them).
class HistoryWindow : public QWidget {
    Q_OBJECT
public:
    // `sources`: folders (every .kss below them) and files. `limitsFile`: the limits.ini to
    // read, when there is one.
    HistoryWindow(const QStringList& sources, const QString& limitsFile, QWidget* parent = nullptr);

    // The snapshot shown, or nothing before the first read has finished.
    const HistorySnapshot* Snapshot() const { return m_snapshot.get(); }
    // The parameters plotted, slot by slot (0: none).
    std::array<int, kHistoryTraces> Parameters() const { return m_parameters; }
    // Plots parameter k in the first free slot; false when all four are taken.
    bool AddParameter(int k);
    void RemoveParameter(int k);

    // Asks where to save an export, proposing a path, with a file type filter ("CSV files
    // (*.csv)"); empty when the user cancels. By default the platform's save dialog.
    using SaveDialog =
        std::function<QString(QWidget* parent, const QString& proposed, const QString& filter)>;
    void SetSaveDialog(SaveDialog ask) { m_askSavePath = std::move(ask); }

    // How often the sources are looked at for news.
    static constexpr int kPollMilliseconds = 1000;

signals:
    // A snapshot is shown (for tests and benchmarks).
    void SnapshotShown();
    // An export ended; `result` is what the status line shows of it.
    void ExportDone(const QString& result);

private:
    void ReadLimits(const QString& limitsFile);
    void CreateControls();
    QPushButton* CreateExportButton();
    void LayOut(QPushButton* exportButton);
    void Show(std::shared_ptr<const HistorySnapshot> snapshot);
    void ShowPasses();
    void ShowStatistics();
    void ShowStatus();
    void OnParameterChanged(QListWidgetItem* item);
    void OnPassChosen();
    void DrawLimits(int slot, int k);
    QString Describe(double seconds) const;
    void Export(bool passes, bool json);

    std::unique_ptr<HistoryLoader> m_loader;
    ParameterLimits m_limits;
    QStringList m_limitProblems;
    QLabel* m_status = nullptr;
    QListWidget* m_parameterList = nullptr;
    toolkit::TimePlot* m_plot = nullptr;
    QTreeWidget* m_passList = nullptr;
    QTreeWidget* m_statistics = nullptr;
    QTimer m_poll;
    QStringList m_sources;
    SaveDialog m_askSavePath;
    std::shared_ptr<const HistorySnapshot> m_snapshot;
    std::array<int, kHistoryTraces> m_parameters{};
    std::array<std::shared_ptr<const std::vector<double>>, kHistoryTraces> m_shown{};
    bool m_updatingList = false;
};

}  // namespace keldar
