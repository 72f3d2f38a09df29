// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "message_box.h"
#include "picture_box.h"
#include "screenshot_command.h"

using keldar::ScreenshotOutcome;

namespace {

// Answers the message boxes in the user's place and keeps what they said.
class RecordingMessages : public keldar::toolkit::MessageBoxAdapter {
public:
    // Keeps each text instead of showing a dialog, so tests can count and read the messages. The
    // parent widget is ignored.
    void Show(QWidget*, const QString& text) override { texts.append(text); }
    QStringList texts;
};

// A converter in place of the real one: appends its arguments, each in brackets, as one line to
// calls.txt beside itself.
QString WriteRecordingConverter(const QString& directory) {
    // The script is named nconvert, the name FindConverter looks for in each directory.
    QString path = QDir(directory).filePath("nconvert");
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly)) {
        // An empty path signals that the script could not be written; initTestCase checks for it.
        return {};
    }
    // Each script logs to calls.txt in its own directory, so a test can tell which converter ran.
    // Quoting "$@" and each argument keeps blanks and quotes inside one bracketed argument.
    script.write(
        "#!/bin/sh\n"
        "log=\"$(dirname \"$0\")/calls.txt\"\n"
        "for a in \"$@\"; do printf '[%s]' \"$a\"; done >> \"$log\"\n"
        "printf '\\n' >> \"$log\"\n");
    // Only the owner may run the script. FindConverter passes over a file that cannot run.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// One line per converter run. The list is empty before the first run because calls.txt does not
// exist yet.
QStringList Calls(const QString& directory) {
    QFile log(QDir(directory).filePath("calls.txt"));
    if (!log.open(QIODevice::ReadOnly)) {
        return {};
    }
    // SkipEmptyParts drops the empty piece after the final newline, so the list size equals the
    // number of runs.
    return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// Formats arguments exactly as the script logs them. For example, {"-D", "a b"} gives "[-D][a b]".
QString Bracketed(const QStringList& arguments) {
    QString line;
    for (const QString& a : arguments) {
        line += u'[' + a + u']';
    }
    return line;
}

// Empty when the file cannot be opened, so a missing file compares equal to an empty one.
QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A stand-in for the main window's inner area: grey, with a red marker whose place the
// picture must keep, the hidden canvas over all of it, and the status line.
struct Form {
    Form() {
        // 752 x 510 is the size the saved bitmap must have.
        widget.resize(752, 510);
        QPalette grey = widget.palette();
        grey.setColor(QPalette::Window, QColor(240, 240, 240));
        widget.setPalette(grey);
        widget.setAutoFillBackground(true);
        // The marker spans x 100..139 and y 50..79. Pixel (120, 65) lies inside it and (99, 65)
        // just to its left.
        marker->setGeometry(100, 50, 40, 30);
        QPalette red = marker->palette();
        red.setColor(QPalette::Window, Qt::red);
        marker->setPalette(red);
        marker->setAutoFillBackground(true);
        statusLine->setGeometry(48, 480, 537, 19);
        statusLine->setText("status before");
        canvas->setGeometry(0, 0, 752, 510);
        // The canvas covers the whole area but starts hidden. The saved picture must still show
        // the marker and grey background, as savesTheInnerAreaAndStartsTheConverter checks.
        canvas->hide();
        widget.show();
    }
    // Pointers to the form's widgets and recorder, in the order ScreenshotControls takes them. The
    // form keeps ownership, so the controls must not outlive it.
    keldar::ScreenshotControls Controls() { return {&widget, canvas, statusLine, &messages}; }

    QWidget widget;
    QWidget* marker = new QWidget(&widget);
    QLineEdit* statusLine = new QLineEdit(&widget);
    keldar::toolkit::PictureBox* canvas = new keldar::toolkit::PictureBox(&widget);
    RecordingMessages messages;
};

}  // namespace

class ScreenshotCommandTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void savesTheInnerAreaAndStartsTheConverter();
    void refusesToWriteOverTheCapture_data();
    void refusesToWriteOverTheCapture();
    void reportsAFailedSave_data();
    void reportsAFailedSave();
    void savesWithoutAConverter();
    void createsTheUsersPicturesFolderOnlyForTheDefault();
    void looksForTheConverterBesideTheProgramFirst();
    void findsTheInstalledConverterInLibexec();

private:
    // Calls logged here accumulate across tests. Tests therefore compare counts before and after a
    // call rather than absolute counts.
    QTemporaryDir m_programDir;  // holds the recording converter
    QTemporaryDir m_pathDir;     // another converter, found through PATH
};

void ScreenshotCommandTest::initTestCase() {
    QVERIFY(!WriteRecordingConverter(m_programDir.path()).isEmpty());
    QVERIFY(!WriteRecordingConverter(m_pathDir.path()).isEmpty());
    // m_pathDir comes first in PATH. /usr/bin and /bin follow so the scripts still find sh,
    // dirname and printf.
    qputenv("PATH", QFile::encodeName(m_pathDir.path()) + ":/usr/bin:/bin");
}

void ScreenshotCommandTest::savesTheInnerAreaAndStartsTheConverter() {
    Form form;
    QTemporaryDir shots;
    // Blanks and a quote in the directory: the path must still reach the converter whole.
    const QString imagePath = shots.filePath("my \"shots\" kss") + u'/';
    QVERIFY(QDir().mkpath(imagePath));
    // The capture's name, with .bmp in place of .kss, names the bitmap. Because ImagePath's last
    // directory ends in "kss", the bitmap is expected in the sibling directory ending in "bmp".
    // savesWithoutAConverter shows that a plain ImagePath directory is used as it stands.
    const QString bitmap = shots.filePath("my \"shots\" bmp/pass 1.bmp");
    QVERIFY(QDir().mkpath(shots.filePath("my \"shots\" bmp")));

    QCOMPARE(
        keldar::TakeScreenshot(form.Controls(), "/logs/pass 1.kss", imagePath, m_programDir.path()),
        ScreenshotOutcome::Saved);
    const QImage picture(bitmap, "BMP");
    QCOMPARE(picture.size(), QSize(752, 510));
    // Red at the marker's centre and grey just left of it: the picture keeps the widget's own
    // coordinates without any offset.
    QCOMPARE(QColor(picture.pixel(120, 65)), QColor(Qt::red));
    QCOMPARE(QColor(picture.pixel(99, 65)), QColor(240, 240, 240));
    // The status line shows the full bitmap path followed by " saved".
    QCOMPARE(form.statusLine->text(), bitmap + " saved");
    QVERIFY(form.messages.texts.isEmpty());

    // Twice for the same capture: the same bitmap again, and the converter again.
    QCOMPARE(
        keldar::TakeScreenshot(form.Controls(), "/logs/pass 1.kss", imagePath, m_programDir.path()),
        ScreenshotOutcome::Saved);
    // The converter is not waited for, so the test polls the log for up to 20 seconds until both
    // runs have appeared.
    QTRY_COMPARE_WITH_TIMEOUT(Calls(m_programDir.path()).size(), 2, 20000);
    const QString expected =
        Bracketed(QStringList{"-out", "png", "-transpcolor", "240", "240", "240", "-colors", "256",
                              "-quiet", "-D", bitmap});
    // The same command line that Options builds with its defaults in the converter's own tests,
    // with the bitmap path whole as the last argument.
    QCOMPARE(Calls(m_programDir.path()), QStringList({expected, expected}));
    QVERIFY2(Calls(m_pathDir.path()).isEmpty(), "the converter beside the program comes first");
}

// In each row, a file with the capture's name already stands in ImagePath. No file may be written
// over it and no converter may start.
void ScreenshotCommandTest::refusesToWriteOverTheCapture_data() {
    QTest::addColumn<QString>("captureName");
    QTest::addColumn<QString>("imagePathInDir");  // ImagePath, relative to the capture's dir
    QTest::newRow("upper-case name, same directory") << "PASS1.KSS"
                                                     << "";
    QTest::newRow("same directory spelt with ..") << "PASS1.KSS"
                                                  << "sub/../";
    QTest::newRow("no extension at all") << "c"
                                         << "";
    // The file there is a copy of the capture.
    QTest::newRow("its name in another folder") << "PASS1.KSS"
                                                << "sub/";
}

void ScreenshotCommandTest::refusesToWriteOverTheCapture() {
    QFETCH(QString, captureName);
    QFETCH(QString, imagePathInDir);
    Form form;
    QTemporaryDir logs;
    QVERIFY(QDir(logs.path()).mkdir("sub"));
    const QString capture = logs.filePath(captureName);
    {
        QFile file(capture);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 13 bytes, including the zero byte. The length is given explicitly because the string
        // would otherwise end at the zero.
        file.write("\xC0\x00 a capture \xC0", 13);
    }
    const QByteArray before = Contents(capture);
    const int callsBefore = Calls(m_programDir.path()).size();

    const QString imagePath = logs.path() + u'/' + imagePathInDir;
    const QString copy = QDir(imagePath).filePath(captureName);
    // When ImagePath is the capture's own directory, including when spelt with "..", the path is
    // the capture itself and nothing is copied. Only "sub/" receives a real copy.
    if (!QFileInfo::exists(copy)) {
        QVERIFY(QFile::copy(capture, copy));
    }
    QCOMPARE(keldar::TakeScreenshot(form.Controls(), capture, imagePath, m_programDir.path()),
             ScreenshotOutcome::Refused);
    QCOMPARE(Contents(capture), before);
    QCOMPARE(Contents(copy), before);
    // A refusal leaves the status line as it was and shows exactly one message, which names the
    // capture.
    QCOMPARE(form.statusLine->text(), QStringLiteral("status before"));
    QCOMPARE(form.messages.texts.size(), 1);
    QVERIFY2(form.messages.texts[0].contains(captureName), qPrintable(form.messages.texts[0]));
    // No converter runs on refusal.
    QCOMPARE(Calls(m_programDir.path()).size(), callsBefore);
}

void ScreenshotCommandTest::reportsAFailedSave_data() {
    QTest::addColumn<QString>("currentFile");
    QTest::addColumn<QString>("imagePathInDir");
    // No capture opened yet: the bitmap path is ImagePath, a directory.
    QTest::newRow("directory") << ""
                               << "shots/";
    // The missing directory must not be created as a side effect.
    QTest::newRow("missing directory") << "/logs/pass1.kss"
                                       << "missing/";
    QTest::newRow("a file where the directory should be") << "/logs/pass1.kss"
                                                          << "plain/";
    // shots/taken.bmp is itself a directory, so the bitmap for taken.kss cannot be written there.
    QTest::newRow("an existing directory of the bitmap's name") << "/logs/taken.kss"
                                                                << "shots/";
}

void ScreenshotCommandTest::reportsAFailedSave() {
    QFETCH(QString, currentFile);
    QFETCH(QString, imagePathInDir);
    Form form;
    QTemporaryDir dir;
    // mkpath creates both shots and shots/taken.bmp as directories.
    QVERIFY(QDir(dir.path()).mkpath("shots/taken.bmp"));
    {
        QFile plain(dir.filePath("plain"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
    }
    const int callsBefore = Calls(m_programDir.path()).size();

    const QString imagePath = dir.filePath(imagePathInDir);
    QCOMPARE(keldar::TakeScreenshot(form.Controls(), currentFile, imagePath, m_programDir.path()),
             ScreenshotOutcome::Failed);
    QCOMPARE(form.statusLine->text(), QStringLiteral("status before"));
    QCOMPARE(form.messages.texts.size(), 1);
    const QString message = form.messages.texts[0];
    QVERIFY2(message.contains(imagePath), qPrintable(message));
    // Text from the fourth line of the message on. It must hold a reason that is not blank.
    const QString reason = message.section(u'\n', 3);
    QVERIFY2(!reason.trimmed().isEmpty(), qPrintable(message));
    // The plain file that blocks the path must survive as a file.
    QVERIFY(QFileInfo(dir.filePath("plain")).isFile());
    QCOMPARE(Calls(m_programDir.path()).size(), callsBefore);
}

void ScreenshotCommandTest::savesWithoutAConverter() {
    Form form;
    QTemporaryDir shots;
    QTemporaryDir noProgram;
    const QByteArray path = qgetenv("PATH");
    // Neither PATH nor the program directory holds a converter, so none is found. The save must
    // still succeed without any message.
    qputenv("PATH", QFile::encodeName(noProgram.path()));
    const auto outcome = keldar::TakeScreenshot(form.Controls(), "/logs/pass1.kss",
                                                shots.path() + u'/', noProgram.path());
    // PATH is restored before the checks, since a failing QCOMPARE returns from the slot and would
    // leave it changed for later tests.
    qputenv("PATH", path);

    QCOMPARE(outcome, ScreenshotOutcome::Saved);
    QVERIFY(QFileInfo(shots.filePath("pass1.bmp")).isFile());
    QCOMPARE(form.statusLine->text(), shots.filePath("pass1.bmp") + " saved");
    QVERIFY(form.messages.texts.isEmpty());
}

void ScreenshotCommandTest::createsTheUsersPicturesFolderOnlyForTheDefault() {
    Form form;
    QTemporaryDir home;
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    // With HOME pointed at a fresh directory, the pictures location lies under it and does not
    // exist yet.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const auto outcome = keldar::TakeScreenshot(form.Controls(), "/logs/pass1.kss", pictures + u'/',
                                                m_programDir.path());
    // A different missing directory: only the default pictures folder may be created, so this save
    // must fail and home/typo must not appear.
    const auto elsewhere = keldar::TakeScreenshot(form.Controls(), "/logs/pass1.kss",
                                                  home.filePath("typo/"), m_programDir.path());
    // Restored before the checks for the same reason as in savesWithoutAConverter.
    qputenv("HOME", savedHome);

    QVERIFY2(pictures.startsWith(home.path()), qPrintable(pictures));
    QCOMPARE(outcome, ScreenshotOutcome::Saved);
    QVERIFY(QFileInfo(QDir(pictures).filePath("pass1.bmp")).isFile());
    QCOMPARE(elsewhere, ScreenshotOutcome::Failed);
    QVERIFY(!QFileInfo::exists(home.filePath("typo")));
}

void ScreenshotCommandTest::looksForTheConverterBesideTheProgramFirst() {
    QTemporaryDir empty;
    // The program directory is searched first; with no converter there, the one on PATH is found.
    QCOMPARE(keldar::FindConverter(m_programDir.path()), m_programDir.filePath("nconvert"));
    QCOMPARE(keldar::FindConverter(empty.path()), m_pathDir.filePath("nconvert"));
    // A file of that name that cannot run is passed over.
    QFile notProgram(empty.filePath("nconvert"));
    QVERIFY(notProgram.open(QIODevice::WriteOnly));
    notProgram.close();
    // An empty file without run permission beside the program is passed over in favour of PATH.
    QCOMPARE(keldar::FindConverter(empty.path()), m_pathDir.filePath("nconvert"));
}

void ScreenshotCommandTest::findsTheInstalledConverterInLibexec() {
    // An installed layout: PREFIX/bin/keldar and PREFIX/libexec/keldar/nconvert.
    QTemporaryDir prefix;
    QVERIFY(QDir(prefix.path()).mkpath("bin") && QDir(prefix.path()).mkpath("libexec/keldar"));
    const QString bin = prefix.filePath("bin");
    QVERIFY(!WriteRecordingConverter(prefix.filePath("libexec/keldar")).isEmpty());
    // Found through the program directory's parent: bin's sibling libexec/keldar.
    QCOMPARE(keldar::FindConverter(bin), prefix.filePath("libexec/keldar/nconvert"));

    // One beside the program still comes first.
    QVERIFY(!WriteRecordingConverter(bin).isEmpty());
    // Once a converter also stands in bin, it wins over the one in libexec.
    QCOMPARE(keldar::FindConverter(bin), prefix.filePath("bin/nconvert"));
}

QTEST_MAIN(ScreenshotCommandTest)
#include "screenshot_command_test.moc"
