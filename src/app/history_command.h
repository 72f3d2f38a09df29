// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace keldar {

class HistoryWindow;

// The sources the History window showed last, or else the capture folder of live reception.
QStringList RememberedHistorySources();
void RememberHistorySources(const QStringList& sources);

// Asks for the folder whose captures the History window shows, proposing the first of
// `proposed`; nothing when the user cancels.
QStringList AskHistorySources(QWidget* parent, const QStringList& proposed);

// A History window of its own for `sources` (none: the remembered ones), with the limits.ini
// of the program's settings places; it stays open beside the main window and goes when
// closed.
HistoryWindow* OpenHistoryWindow(QStringList sources, const QString& programDirectory);

}  // namespace keldar
