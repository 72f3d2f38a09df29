// SPDX-License-Identifier: GPL-3.0-or-later
#include "screenshot_command.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QStandardPaths>
#include <filesystem>
#include <system_error>

#include "message_box.h"
#include "picture_box.h"
#include "screenshot_path.h"
#include "services.h"

namespace keldar {
namespace {

#ifdef Q_OS_WIN
const QString kConverterName = QStringLiteral("nconvert.exe");
#else
const QString kConverterName = QStringLiteral("nconvert");
#endif

// Whether both paths name one existing file, however they are spelt: through links, in another
// letter case where the file system ignores case, or relative to the current directory.
bool SameFile(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty()) {
        return false;
    }
    std::error_code error;
    return std::filesystem::equivalent(QFileInfo(a).filesystemFilePath(),
                                       QFileInfo(b).filesystemFilePath(), error) &&
           !error;
}

}  // namespace

QStringList ConverterArguments(const QString& bitmapPath) {
    // The colour 240 240 240 is the window's background, which the PNG leaves transparent. The
    // options are fixed words; only the path is the user's, and it stays one argument.
    QStringList arguments =
        QStringLiteral("-out png -transpcolor 240 240 240 -colors 256 -quiet -D").split(u' ');
    arguments.append(bitmapPath);
    return arguments;
}

QString FindConverter(const QString& programDirectory) {
    if (!programDirectory.isEmpty()) {
        // Beside the program in the build tree; in libexec/keldar when installed, off PATH,
        // because another well-known converter has the same name.
        const QDir program(programDirectory);
        for (const QString& candidate :
             {program.filePath(kConverterName),
              program.filePath(QStringLiteral("../libexec/keldar/") + kConverterName)}) {
            const QFileInfo file(candidate);
            if (file.isFile() && file.isExecutable()) {
                return QDir::cleanPath(file.absoluteFilePath());
            }
        }
    }
    return QStandardPaths::findExecutable(QStringLiteral("nconvert"));
}

ScreenshotOutcome TakeScreenshot(const ScreenshotControls& controls, const QString& currentFile,
                                 const QString& imagePath, const QString& programDirectory,
                                 ImagePathOrigin imagePathOrigin) {
    // The canvas covers the inner area and has its size, so it takes the whole picture; Qt draws
    // the widgets into it instead of copying the screen, which also works when the window is
    // covered or minimised.
    QImage& canvas = controls.canvas->Image();
    const QSize size(controls.canvas->ScaleWidth(), controls.canvas->ScaleHeight());
    if (canvas.size() != size) {
        // A box that has never been shown may not have sized its image yet.
        canvas = QImage(size, QImage::Format_RGB32);
    }
    if (!canvas.isNull()) {
        QPainter painter(&canvas);
        controls.area->render(&painter, QPoint(), QRegion(canvas.rect()));
    }

    const QString path = BitmapPath(currentFile, imagePath, QDir::separator(), imagePathOrigin);

    // Without a lower-case "kss" to replace, the bitmap path keeps the capture's own name, and
    // with ImagePath set to the capture's directory the picture would replace the capture. A file
    // of that name in another folder is as likely a copy of the capture: it is kept too.
    if (SameFile(path, currentFile)) {
        controls.messages->Show(
            controls.area->window(),
            QStringLiteral("The screenshot was not saved:\n%1\nis the capture file being shown.")
                .arg(path));
        return ScreenshotOutcome::Refused;
    }
    const QString captureName = QFileInfo(currentFile).fileName();
    if (!captureName.isEmpty() && QFileInfo(path).fileName() == captureName &&
        QFileInfo::exists(path)) {
        controls.messages->Show(
            controls.area->window(),
            QStringLiteral("The screenshot was not saved:\n%1\nexists and has the name of the "
                           "capture file being shown.")
                .arg(path));
        return ScreenshotOutcome::Refused;
    }

    // The user's pictures folder, the default prefix where the program's folder is read-only,
    // may not exist yet on a new account; any other missing folder stays a failure.
    const QString folder = QFileInfo(path).absolutePath();
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QDir::cleanPath(folder) == QDir::cleanPath(pictures) &&
        !QFileInfo::exists(folder)) {
        QDir().mkpath(folder);
    }

    const QString reason = toolkit::SavePicture(canvas, path);
    if (!reason.isEmpty()) {
        controls.messages->Show(
            controls.area->window(),
            QStringLiteral("The screenshot could not be saved as\n%1\n\n%2").arg(path, reason));
        return ScreenshotOutcome::Failed;
    }

    controls.statusLine->setText(path + QStringLiteral(" saved"));
    controls.statusLine->setCursorPosition(0);  // the line shows its start

    // The converter is not waited for and its outcome is not looked at; a missing converter
    // leaves the bitmap as the screenshot.
    const QString converter = FindConverter(programDirectory);
    if (!converter.isEmpty()) {
        toolkit::StartProgram(converter, ConverterArguments(path));
    }
    return ScreenshotOutcome::Saved;
}

}  // namespace keldar
