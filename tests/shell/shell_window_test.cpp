// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "file_dialog.h"
#include "info_window.h"
#include "main_window.h"
#include "message_box.h"

using keldar::MainWindow;

namespace {

// Chooses the given captures in the user's place.
class AnsweringDialog : public keldar::toolkit::FileDialogAdapter {
public:
    // Hands back the prepared paths as if the user had picked them, passing the request's
    // maxSelectionLength on to ResultFromPaths unchanged.
    keldar::toolkit::OpenDialogResult ShowOpen(
        QWidget*, const keldar::toolkit::OpenDialogRequest& request) override {
        return keldar::toolkit::ResultFromPaths(paths, request.maxSelectionLength);
    }
    // Set by Open just before each trigger of the open action.
    QStringList paths;
};

// Keeps the text of each message box the window asks for and shows nothing, so a test can count
// the messages.
class RecordingMessages : public keldar::toolkit::MessageBoxAdapter {
public:
    void Show(QWidget*, const QString& text) override { texts.append(text); }
    QStringList texts;
};

// A program directory of the test's own, with conf.ini holding `config` (none when empty).
struct Program {
    // Writes conf.ini into the fresh directory before any window is built; an empty config leaves
    // no file there, which the test of the user's configuration depends on.
    explicit Program(const QByteArray& config) {
        if (!config.isEmpty()) {
            QFile file(directory.filePath("conf.ini"));
            if (file.open(QIODevice::WriteOnly)) {
                file.write(config);
            }
        }
    }
    // The window gets the fake dialog, the message recorder and the temporary directory as its
    // program directory; the last two members stay default.
    keldar::WindowServices Services() { return {&dialog, &messages, directory.path(), {}, {}}; }

    QTemporaryDir directory;
    AnsweringDialog dialog;
    RecordingMessages messages;
};

QString CopySample(const QString& name, const QString& to) {
    const QString sample = qEnvironmentVariable("KELDAR_SAMPLES") + "/" + name;
    // QFile::copy does not overwrite an existing file, so the target is removed first; an empty
    // result means the copy failed, which callers check with QVERIFY.
    QFile::remove(to);
    return QFile::copy(sample, to) ? to : QString();
}

QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

template <class T>
T* Find(const MainWindow& window, const char* name) {
    T* found = window.findChild<T*>(QLatin1String(name));
    if (found == nullptr) {
        // qFatal ends the whole run, so a renamed control fails at once with its name rather than
        // as a null pointer later.
        qFatal("no control named %s", name);
    }
    return found;
}

QPushButton* ScreenshotButton(const MainWindow& window) {
    return Find<QPushButton>(window, "screenshotButton");
}

QLineEdit* StatusLine(const MainWindow& window) {
    return Find<QLineEdit>(window, "statusLine");
}

// Opens the capture and waits for its pass to end.
void Open(MainWindow& window, AnsweringDialog& dialog, const QString& capture) {
    // The dialog answers with whatever paths it holds when asked, so they are set before the
    // action fires.
    dialog.paths = {capture};
    Find<QAction>(window, "openAction")->trigger();
    // qWaitFor keeps processing events while it polls Decoding(), letting the pass run; a pass
    // longer than 60 s aborts the run.
    if (!QTest::qWaitFor([&window] { return !window.Decoding(); }, 60000)) {
        qFatal("the pass over %s did not end", qPrintable(capture));
    }
}

}  // namespace

class ShellWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void screenshotOfTheWindowBecomesAPng();
    void refusesToWriteOverTheCapture();
    void configurationHidesTheButton();
    void readsTheUsersConfigurationWhenNoneIsBesideTheProgram();
    void infoOpensOnce();
};

// init runs before every test function, so each one starts with this narrow PATH.
void ShellWindowTest::init() {
    // No converter but the one a test puts beside the program.
    qputenv("PATH", "/usr/bin:/bin");
}

void ShellWindowTest::screenshotOfTheWindowBecomesAPng() {
    QTemporaryDir shots;
    // Mixed case: on this system the path is used as written.
    const QString imagePath = shots.filePath("Shots") + u'/';
    QVERIFY(QDir().mkpath(imagePath));
    // The configuration mixes forms on purpose: a comment line, CR LF endings, spaces around "="
    // and a key and value in mixed case.
    Program program("# screenshots\r\nimage_path = " + QFile::encodeName(imagePath) +
                    "\r\nScreenshot=Yes\r\n");
    MainWindow window(program.Services());
    window.show();
    QCOMPARE(window.ImagePath(), imagePath);
    QVERIFY(ScreenshotButton(window)->isVisible());

    const QString capture = CopySample("pass1.kss", shots.filePath("pass1.kss"));
    QVERIFY(!capture.isEmpty());
    Open(window, program.dialog, capture);
    QCOMPARE(window.CurrentFile(), capture);

    // Without a converter the bitmap stays: the whole inner area, at 96 dpi.
    const QString bitmap = imagePath + "pass1.bmp";
    // With no converter found, the test expects the bitmap itself: the status reads the path plus
    // " saved" and the BMP is 752 by 510, the same size as the widget named innerArea.
    QTest::mouseClick(ScreenshotButton(window), Qt::LeftButton);
    QCOMPARE(StatusLine(window)->text(), bitmap + " saved");
    const QImage picture(bitmap, "BMP");
    QCOMPARE(picture.size(), QSize(752, 510));
    QCOMPARE(Find<QWidget>(window, "innerArea")->size(), QSize(752, 510));
    // Near the bottom-left corner the bitmap must hold light grey 240,240,240.
    QCOMPARE(picture.pixel(2, 505), qRgb(240, 240, 240));

    // With our converter beside the program, the PNG takes the bitmap's place.
    QVERIFY(QFile::copy(qEnvironmentVariable("KELDAR_BIN") + "/nconvert",
                        program.directory.filePath("nconvert")));
    QTest::mouseClick(ScreenshotButton(window), Qt::LeftButton);
    const QString png = imagePath + "pass1.png";
    // The PNG may appear after the click returns, so the test polls up to 30 s until it exists and
    // the bitmap is gone.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(png) && !QFile::exists(bitmap), 30000);
    const QImage converted(png);
    QCOMPARE(converted.size(), QSize(752, 510));
    // The same pixel is expected fully transparent after conversion, and no message box may have
    // been raised on the way.
    QCOMPARE(qAlpha(converted.pixel(2, 505)), 0);
    QVERIFY(program.messages.texts.isEmpty());
}

void ShellWindowTest::refusesToWriteOverTheCapture() {
    QTemporaryDir logs;
    // A capture named in upper case, with the screenshots going to its own directory.
    Program program("IMAGE_PATH=" + QFile::encodeName(logs.path()) + "/\r\n");
    MainWindow window(program.Services());
    window.show();
    const QString capture = CopySample("pass1.kss", logs.filePath("PASS1.KSS"));
    QVERIFY(!capture.isEmpty());
    Open(window, program.dialog, capture);
    // Taken before the click, so the test can show the status line did not change.
    const QString status = StatusLine(window)->text();

    QTest::mouseClick(ScreenshotButton(window), Qt::LeftButton);
    // The capture must still match the sample byte for byte, with exactly one message shown
    // instead.
    QCOMPARE(Contents(capture), Contents(qEnvironmentVariable("KELDAR_SAMPLES") + "/pass1.kss"));
    QCOMPARE(program.messages.texts.size(), 1);
    QCOMPARE(StatusLine(window)->text(), status);
}

void ShellWindowTest::configurationHidesTheButton() {
    // The key appears twice in upper case, once with spaces around "=" and once with a trailing
    // tab; with these lines the test expects the button hidden.
    Program program("SCREENSHOT = YES\r\nSCREENSHOT=YES\t\r\n");
    MainWindow window(program.Services());
    window.show();
    QVERIFY(ScreenshotButton(window)->isHidden());
    // With no image path configured, the image path is the program directory with a trailing "/".
    QCOMPARE(window.ImagePath(), program.directory.path() + u'/');
}

void ShellWindowTest::readsTheUsersConfigurationWhenNoneIsBesideTheProgram() {
    QTemporaryDir config;
    QVERIFY(QDir(config.path()).mkpath("keldar"));
    // Only the user's conf.ini exists, with LF endings, since Program("") writes none beside the
    // program.
    QFile file(config.filePath("keldar/conf.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("SCREENSHOT=NO\nIMAGE_PATH=/shots/\n");
    file.close();
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    // XDG_CONFIG_HOME is changed only around the constructor and restored straight after, so the
    // window must read its configuration while being built, and later tests see the old value.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));

    Program program("");
    MainWindow window(program.Services());
    qputenv("XDG_CONFIG_HOME", saved);
    QVERIFY(ScreenshotButton(window)->isHidden());
    QCOMPARE(window.ImagePath(), QStringLiteral("/shots/"));
}

void ShellWindowTest::infoOpensOnce() {
    Program program("");
    MainWindow window(program.Services());
    window.show();
    // The window icon must offer a 64 by 63 image among its sizes.
    QVERIFY(window.windowIcon().availableSizes().contains(QSize(64, 63)));

    Find<QAction>(window, "infoAction")->trigger();
    // A second trigger while the first Info window is open must not open another.
    Find<QAction>(window, "infoAction")->trigger();
    QList<keldar::Info*> open;
    // Counts visible top-level Info windows: exactly one is expected, with no parent and not
    // modal.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* info = qobject_cast<keldar::Info*>(widget); info && info->isVisible()) {
            open.append(info);
        }
    }
    QCOMPARE(open.size(), 1);
    QVERIFY(open[0]->parentWidget() == nullptr);
    // The main window stays usable beside it.
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY(window.isEnabled());
    // Closed so no Info window is left visible when the test ends.
    open[0]->close();
}

// QTEST_MAIN builds a QApplication, as these tests create widgets.
QTEST_MAIN(ShellWindowTest)
#include "shell_window_test.moc"
