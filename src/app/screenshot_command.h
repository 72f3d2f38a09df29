// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include "screenshot_path.h"

class QLineEdit;
class QWidget;

namespace keldar {

namespace toolkit {
class MessageBoxAdapter;
class PictureBox;
}  // namespace toolkit

// What the screenshot command uses of the main window.
struct ScreenshotControls {
    QWidget* area = nullptr;                // the window's inner area, below the menu bar
    toolkit::PictureBox* canvas = nullptr;  // the hidden canvas over the inner area
    QLineEdit* statusLine = nullptr;        // the status line
    toolkit::MessageBoxAdapter* messages = nullptr;
};

enum class ScreenshotOutcome {
    Saved,    // bitmap written, status line set, converter started if it was found
    Refused,  // the bitmap path names the capture being shown; nothing written
    Failed,   // the bitmap could not be written; the user was told why
};

// The converter's arguments for one bitmap. The bitmap path is a single argument whatever
// blanks or quotes it holds, because the converter is started without a shell.
QStringList ConverterArguments(const QString& bitmapPath);

// The converter program: "nconvert" in programDirectory when it is there, else in
// programDirectory/../libexec/keldar/ (the installed layout), else the first one on PATH; empty
// when there is none.
QString FindConverter(const QString& programDirectory);

// The screenshot (button "S"): copies the inner area into the canvas, writes it as a Windows
// bitmap at the BitmapPath of currentFile and imagePath, reports "<path> saved" in the status
// line and starts the converter without waiting for it. A bitmap path that is the capture file
// itself is refused, and a failed write is reported with the path and the reason; in both cases the
// status line keeps its text and the converter is not started.
ScreenshotOutcome TakeScreenshot(const ScreenshotControls& controls, const QString& currentFile,
                                 const QString& imagePath, const QString& programDirectory,
                                 ImagePathOrigin imagePathOrigin = ImagePathOrigin::Default);

}  // namespace keldar
