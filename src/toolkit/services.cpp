// SPDX-License-Identifier: GPL-3.0-or-later
#include "services.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QLocale>
#include <QProcess>
#include <QSaveFile>
#include <QWidget>

namespace keldar::toolkit {

namespace {

// Set by the first End() and never cleared.
bool g_ending = false;

// Swallows the user's input once the program is ending, so no handler runs after End().
class InputBlocker : public QObject {
protected:
    // Installed on the application, so it sees events for every object. Returning true drops the
    // listed input events, and everything else passes through.
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::Shortcut:
            case QEvent::ShortcutOverride:
            case QEvent::Wheel:
                return true;
            default:
                return false;
        }
    }
};

}  // namespace

QString ProgramName() {
    const QString name = QCoreApplication::applicationName();
    // A fallback title for when the application has no name set.
    return name.isEmpty() ? QStringLiteral("keldar") : name;
}

QString ProgramDirectory() {
    return QCoreApplication::applicationDirPath();
}

void SetBusyPointer(QWidget* window, bool on) {
    if (on) {
        // `window` must not be null.
        window->setCursor(Qt::WaitCursor);
    } else {
        window->unsetCursor();
    }
}

void End() {
    // A second call returns at once, so only one blocker is installed and exit is requested once.
    if (g_ending) {
        return;
    }
    g_ending = true;
    if (auto* app = QCoreApplication::instance()) {
        // The filter is never deleted.
        app->installEventFilter(new InputBlocker);  // lives until the program ends
    }
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        window->hide();
    }
    // Windows are hidden first. The exit takes effect when control returns to the event loop.
    QCoreApplication::exit(0);
}

bool Ending() {
    return g_ending;
}

void EndWhenLastWindowCloses() {
    // Closing the last window runs the same End() path as an explicit call.
    QObject::connect(qApp, &QGuiApplication::lastWindowClosed, qApp, [] { End(); });
}

bool StartProgram(const QString& program, const QStringList& arguments) {
    // The program runs independently of this one. The result tells only whether it could be
    // started.
    return QProcess::startDetached(program, arguments);
}

// Returns an empty text on success, or the error text. QSaveFile replaces the target only at
// commit, so a failed write leaves an existing file as it was.
QString SavePicture(const QImage& image, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString();
    }
    // The image is always written as BMP, whatever suffix the path has.
    QImageWriter writer(&file, "bmp");
    if (!writer.write(image)) {
        file.cancelWriting();
        return writer.errorString();
    }
    if (!file.commit()) {
        return file.errorString();
    }
    return {};
}

char DecimalSeparator() {
    const QString point = QLocale().decimalPoint();
    // A one-character separator in the Latin-1 range is returned as that char, for example ',' in
    // a German locale. Anything else falls back to '.'.
    if (point.size() == 1 && point[0].unicode() < 256) {
        return static_cast<char>(point[0].unicode());
    }
    return '.';
}

}  // namespace keldar::toolkit
