// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the main window tests share: dialogs that answer in place of the user, and captures
// built from readable pieces in a temporary directory.

#include <QAction>
#include <QByteArray>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMenu>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "capture_builder.h"
#include "chart.h"
#include "file_dialog.h"
#include "find_control.h"
#include "main_view.h"
#include "main_window.h"
#include "message_box.h"
#include "option_group.h"
#include "picture_box.h"
#include "scroll_bar.h"
#include "status_line.h"

namespace keldar::testing {

// The main window's controls by role, found by their object names.
struct WindowControls {
    explicit WindowControls(const MainWindow& w) : window(w) {}

    const MainWindow& window;
    QWidget* inner = Find<QWidget>(window, "innerArea");
    QGroupBox* chartFrame = Find<QGroupBox>(window, "chartFrame");
    toolkit::Chart* chart = Find<toolkit::Chart>(window, "chart");
    QCheckBox* bars = Find<QCheckBox>(window, "barsCheckBox");
    QLabel* timestamp = Find<QLabel>(window, "timestampLabel");
    QPushButton* screenshotButton = Find<QPushButton>(window, "screenshotButton");
    StatusLine* statusLine = Find<StatusLine>(window, "statusLine");
    QLineEdit* counter = Find<QLineEdit>(window, "counter");
    toolkit::ScrollBar* scrollBar = Find<toolkit::ScrollBar>(window, "beaconScrollBar");
    toolkit::PictureBox* canvas = Find<toolkit::PictureBox>(window, "screenshotCanvas");
    QAction* open = Find<QAction>(window, "openAction");
    QAction* exit = Find<QAction>(window, "exitAction");
    QMenu* tlmFileMenu = Find<QMenu>(window, "tlmFileMenu");
    QAction* writeCsv = Find<QAction>(window, "writeCsvAction");
    QAction* writeTlm = Find<QAction>(window, "writeTlmAction");
    QAction* info = Find<QAction>(window, "infoAction");

    // Grid controls of parameter k (1..27).
    toolkit::OptionButton* Selector(int k) const {
        return Find<toolkit::OptionButton>(window,
                                           MainView::GridControlName("parameterSelector", k));
    }
    QLineEdit* ValueBox(int k) const {
        return Find<QLineEdit>(window, MainView::GridControlName("valueBox", k));
    }
    QLabel* UnitLabel(int k) const {
        return Find<QLabel>(window, MainView::GridControlName("unitLabel", k));
    }
};

// Answers every ShowOpen with the next prepared answer (cancel when none is left).
class AnsweringDialog : public toolkit::FileDialogAdapter {
public:
    QList<toolkit::OpenDialogResult> answers;
    QList<toolkit::OpenDialogRequest> requests;

    void Choose(const QString& selection) {
        answers.append({toolkit::OpenDialogResult::Outcome::Chosen, selection});
    }
    void Cancel() { answers.append({toolkit::OpenDialogResult::Outcome::Cancelled, {}}); }
    void TooLarge() { answers.append({toolkit::OpenDialogResult::Outcome::SelectionTooLarge, {}}); }

    toolkit::OpenDialogResult ShowOpen(QWidget*, const toolkit::OpenDialogRequest& r) override {
        requests.append(r);
        return answers.isEmpty() ? toolkit::OpenDialogResult{} : answers.takeFirst();
    }

    // The save dialog: the next prepared path, cancel when none is left.
    QStringList savePaths;
    QList<toolkit::SaveDialogRequest> saveRequests;

    toolkit::SaveDialogResult ShowSave(QWidget*, const toolkit::SaveDialogRequest& r) override {
        saveRequests.append(r);
        if (savePaths.isEmpty()) {
            return {};
        }
        return {toolkit::SaveDialogResult::Outcome::Chosen, savePaths.takeFirst()};
    }
};

class RecordingMessages : public toolkit::MessageBoxAdapter {
public:
    QStringList shown;
    void Show(QWidget*, const QString& text) override { shown.append(text); }

    // Questions: the next prepared answer, Yes when none is left.
    QStringList asked;
    QList<bool> answers;
    bool Ask(QWidget*, const QString& question) override {
        asked.append(question);
        return answers.isEmpty() ? true : answers.takeFirst();
    }
};

// One beacon's content: parameter 1 ("Cmds since boot") holds `commands`, parameter 6
// ("Battery Voltage") holds volts (raw counts of 1/6415 V), parameter 23 the spacecraft mode.
inline Bytes Beacon(std::uint16_t commands, std::uint16_t batteryRaw = 25660,
                    std::uint8_t mode = 4) {
    return BeaconBuilder().U16(34, commands).U16(150, batteryRaw).Byte(30, mode).Record();
}

inline Bytes Timestamp(std::string_view text) {
    return KissRecord(TextTimestampContent(text));
}

// A program directory with captures in it, and the window's services pointing at it.
class Workspace {
public:
    QTemporaryDir directory;
    AnsweringDialog dialog;
    RecordingMessages messages;

    WindowServices Services() { return {&dialog, &messages, directory.path(), {}, {}}; }
    // The services with a Receive dialog that answers `settings`.
    WindowServices ReceivingServices(const ReceiveSettings& settings) {
        WindowServices services = Services();
        services.receiveDialog = [settings](QWidget*, const ReceiveSettings&) {
            return std::optional<ReceiveSettings>(settings);
        };
        return services;
    }

    QString Write(const QString& name, const Bytes& bytes) {
        QString path = directory.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<qint64>(bytes.size()));
        }
        return path;
    }

    // The selection text of several files of the workspace, as the dialog hands it back.
    QString Selection(const QStringList& names) const {
        QString text = directory.path();
        for (const QString& name : names) {
            text += QChar(u'\0') + name;
        }
        return text;
    }
};

// Waits until the Open command's pass has ended (at once when none runs); false when it has
// not within a minute.
inline bool PassEnds(const MainWindow& window) {
    return QTest::qWaitFor([&window] { return !window.Decoding(); }, 60000);
}

// A capture of `before`, then one record of `zeros` zero bytes that the file holds as a hole
// (no disk is written), then `after`. A pass hands the window what it found before the record
// from inside it, so that is seen while the pass runs. Empty when the file could not be
// written.
inline QString WriteWithLongRecord(Workspace& workspace, const QString& name, const Bytes& before,
                                   qint64 zeros, const Bytes& after) {
    const QString path = workspace.directory.filePath(name);
    QFile file(path);
    const auto write = [&file](const Bytes& bytes) {
        return file.write(reinterpret_cast<const char*>(bytes.data()),
                          static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
    };
    Bytes opened = before;
    opened.push_back(0xC0);
    Bytes closed{0xC0};  // ends the long record; `after` starts with a record of its own
    Append(closed, after);
    const bool written = file.open(QIODevice::WriteOnly) && write(opened) &&
                         file.resize(file.size() + zeros) && file.seek(file.size()) &&
                         write(closed);
    return written ? path : QString();
}

// `count` beacons numbered first, first + 1, ..., after one timestamp record.
inline Bytes Pass(int count, std::uint16_t first, std::string_view timestamp) {
    Bytes capture;
    if (!timestamp.empty()) {
        Append(capture, Timestamp(timestamp));
    }
    for (int i = 0; i < count; ++i) {
        Append(capture, Beacon(static_cast<std::uint16_t>(first + i),
                               static_cast<std::uint16_t>(6415 * (i % 5))));
    }
    return capture;
}

}  // namespace keldar::testing
