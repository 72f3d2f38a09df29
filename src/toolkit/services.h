// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

class QWidget;

namespace keldar::toolkit {

// The program's name, as message boxes show it in their title.
QString ProgramName();

// The directory of the program file, without a trailing separator.
QString ProgramDirectory();

// The window's pointer: the busy pointer while `on`, the default pointer otherwise.
void SetBusyPointer(QWidget* window, bool on);

// Ends the program at once: every window closes, no further input reaches a handler, and
// the event loop returns as soon as control gets back to it. Work that runs on after it
// learns of it from Ending().
void End();
bool Ending();

// Makes closing the last window end the program like End(), so that a decode pass in
// progress stops as well.
void EndWhenLastWindowCloses();

// Starts the program with these arguments, each passed on as it is (no shell, no splitting),
// and returns at once without waiting for it. False when it could not be started.
bool StartProgram(const QString& program, const QStringList& arguments);

// Writes the image to the path as a Windows bitmap. An existing file is replaced only once the
// new one is complete, so a failed write leaves it as it was. Returns the reason of a failure,
// or an empty text.
QString SavePicture(const QImage& image, const QString& path);

// The decimal separator of the user's number settings (one Latin-1 character).
char DecimalSeparator();

}  // namespace keldar::toolkit
