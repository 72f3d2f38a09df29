#include <QApplication>
#include <QScreen>

#include "main_window.h"
#include "services.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("keldar"));
    // Lets the desktop match the window with its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(KELDAR_APP_ID));
    keldar::toolkit::EndWhenLastWindowCloses();

    keldar::MainWindow window;
    window.adjustSize();
    // Centred on the screen, as the start-up window is centred on its owner.
    if (const QScreen* screen = window.screen()) {
        QRect frame = window.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
    window.show();
    return QApplication::exec();
}
