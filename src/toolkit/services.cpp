#include "services.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QProcess>
#include <QWidget>

namespace keldar::toolkit {

namespace {

bool g_ending = false;

// Swallows the user's input once the program is ending, so no handler runs after End().
class InputBlocker : public QObject {
protected:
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
    return name.isEmpty() ? QStringLiteral("keldar") : name;
}

QString ProgramDirectory() {
    return QCoreApplication::applicationDirPath();
}

void SetBusyPointer(QWidget* window, bool on) {
    if (on) {
        window->setCursor(Qt::WaitCursor);
    } else {
        window->unsetCursor();
    }
}

bool PumpEvents() {
    if (g_ending) {
        return false;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return !g_ending;
}

void End() {
    if (g_ending) {
        return;
    }
    g_ending = true;
    if (auto* app = QCoreApplication::instance()) {
        app->installEventFilter(new InputBlocker);  // lives until the program ends
    }
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        window->hide();
    }
    QCoreApplication::exit(0);
}

bool Ending() {
    return g_ending;
}

void EndWhenLastWindowCloses() {
    QObject::connect(qApp, &QGuiApplication::lastWindowClosed, qApp, [] { End(); });
}

bool StartProgram(const QString& commandLine) {
    QStringList arguments = QProcess::splitCommand(commandLine);
    if (arguments.isEmpty()) {
        return false;
    }
    const QString program = arguments.takeFirst();
    return QProcess::startDetached(program, arguments);
}

bool SavePicture(const QImage& image, const QString& path) {
    return image.save(path, "BMP");
}

char DecimalSeparator() {
    const QString point = QLocale().decimalPoint();
    if (point.size() == 1 && point[0].unicode() < 256) {
        return static_cast<char>(point[0].unicode());
    }
    return '.';
}

}  // namespace keldar::toolkit
