// SPDX-License-Identifier: GPL-3.0-or-later
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <sstream>
#include <string_view>

#include "config_file.h"

using keldar::ConfigSettings;
using keldar::PathLetters;

// Registers PathLetters so it can be used as a QTest column type.
Q_DECLARE_METATYPE(PathLetters)

namespace {

// The default path and a shown button. Rows that expect these values expect the file to have
// changed nothing.
const ConfigSettings kDefaults{"/opt/keldar/", true};

}  // namespace

class ConfigFileTest : public QObject {
    Q_OBJECT

private slots:
    void readsSettingLines_data();
    void readsSettingLines();
    void keepsDefaultsWhenTheFileCannotBeRead();
    void keepsLinesReadBeforeAFault();
    void readsOnlyARegularFile();
    void readsOnlyTheWholeLinesOfTheFirst64KiB();
};

void ConfigFileTest::readsSettingLines_data() {
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<PathLetters>("pathLetters");
    QTest::addColumn<QByteArray>("imagePath");
    QTest::addColumn<bool>("shown");

    const auto asWritten = PathLetters::AsWritten;
    const auto upper = PathLetters::UpperCase;
    // The expected path for rows whose lines must leave the path alone.
    const QByteArray unchanged = QByteArray::fromStdString(kDefaults.imagePath);
    // Case of the path: upper-cased where file names ignore case (it changes nothing there), kept
    // elsewhere; the key is case-insensitive either way.
    QTest::newRow("path upper-cased")
        << QByteArray("image_path = d:\\shots\\\r\n") << upper << QByteArray("D:\\SHOTS\\") << true;
    QTest::newRow("path keeps letters") << QByteArray("image_path = /home/ana/shots/\r\n")
                                        << asWritten << QByteArray("/home/ana/shots/") << true;
    // Only byte 0xE9 changes, to 0xC9; 0xDF and 0xFF come out as they went in.
    QTest::newRow("path Latin-1 letters upper-cased")
        << QByteArray("IMAGE_PATH=c:\\b\xe9\xdf\xff\\\r\n") << upper
        << QByteArray("C:\\B\xc9\xdf\xff\\") << true;
    QTest::newRow("path Latin-1 letters kept")
        << QByteArray("IMAGE_PATH=/b\xe9/\n") << asWritten << QByteArray("/b\xe9/") << true;
    QTest::newRow("no final separator")
        << QByteArray("IMAGE_PATH=D:\\SHOTS\r\n") << upper << QByteArray("D:\\SHOTS") << true;
    // An empty value still sets the path, so the origin becomes ConfigFile, since "" differs from
    // the default.
    QTest::newRow("empty path") << QByteArray("IMAGE_PATH=\r\n") << asWritten << QByteArray()
                                << true;
    QTest::newRow("split at the first =")
        << QByteArray("IMAGE_PATH=C:\\A=B\\\r\n") << upper << QByteArray("C:\\A=B\\") << true;
    // Spaces around the value are trimmed but a tab is not: "\t/x/ " becomes "\t/x/".
    QTest::newRow("tab kept in the path")
        << QByteArray("IMAGE_PATH=\t/x/ \r\n") << asWritten << QByteArray("\t/x/") << true;
    QTest::newRow("last line wins") << QByteArray("IMAGE_PATH=/first/\r\nIMAGE_PATH=/second/\r\n")
                                    << asWritten << QByteArray("/second/") << true;

    // The button: shown only for YES in any case, with spaces around it.
    QTest::newRow("yes") << QByteArray("SCREENSHOT=yes\r\n") << asWritten << unchanged << true;
    QTest::newRow("spaced YES") << QByteArray("SCREENSHOT = YES\r\n") << asWritten << unchanged
                                << true;
    QTest::newRow("NO") << QByteArray("SCREENSHOT=NO\r\n") << asWritten << unchanged << false;
    // Any value other than YES hides the button, including Y, TRUE and an empty value.
    QTest::newRow("Y") << QByteArray("SCREENSHOT=Y\r\n") << asWritten << unchanged << false;
    QTest::newRow("TRUE") << QByteArray("SCREENSHOT=TRUE\r\n") << asWritten << unchanged << false;
    QTest::newRow("empty value") << QByteArray("SCREENSHOT=\r\n") << asWritten << unchanged
                                 << false;
    // A trailing tab is not trimmed, so "YES\t" is not YES.
    QTest::newRow("tab after YES")
        << QByteArray("SCREENSHOT=YES\t\r\n") << asWritten << unchanged << false;
    QTest::newRow("hidden then shown")
        << QByteArray("SCREENSHOT=NO\r\nSCREENSHOT=YES\r\n") << asWritten << unchanged << true;

    // Lines that change nothing.
    QTest::newRow("comment") << QByteArray("#SCREENSHOT=NO\r\n#IMAGE_PATH=/x/\r\n") << asWritten
                             << unchanged << true;
    // Only a # in the first column marks a comment. Here the trimmed key "#SCREENSHOT" simply
    // matches nothing.
    QTest::newRow("indented # is a setting line")
        << QByteArray(" #SCREENSHOT=NO\r\n") << asWritten << unchanged << true;
    QTest::newRow("line without =")
        << QByteArray("   \r\n # note\r\nSCREENSHOT\r\n") << asWritten << unchanged << true;
    QTest::newRow("= alone") << QByteArray("=\r\n") << asWritten << unchanged << true;
    // A key must match in full: IMAGE_PATHX is ignored, and HEXFILE changes neither setting.
    QTest::newRow("HEXFILE and unknown keys")
        << QByteArray("HEXFILE=YES\r\nFOO=BAR\r\nIMAGE_PATHX=/x/\r\n") << asWritten << unchanged
        << true;
    // The tab stays part of the key, so "SCREENSHOT\t" matches nothing.
    QTest::newRow("tab inside the key")
        << QByteArray("SCREENSHOT\t=NO\r\n") << asWritten << unchanged << true;
    QTest::newRow("empty file") << QByteArray() << asWritten << unchanged << true;
    QTest::newRow("blank lines") << QByteArray("\r\n\r\n\n") << asWritten << unchanged << true;

    // Line ends: LF alone, no end on the last line, and a blank line between settings.
    QTest::newRow("LF line ends") << QByteArray("IMAGE_PATH=/a/\nSCREENSHOT=NO\n") << asWritten
                                  << QByteArray("/a/") << false;
    // A last line with no line end is still read.
    QTest::newRow("last line unterminated")
        << QByteArray("SCREENSHOT=NO\r\nIMAGE_PATH=/a/") << asWritten << QByteArray("/a/") << false;
    QTest::newRow("blank line between settings")
        << QByteArray("IMAGE_PATH=/a/\r\n\r\nSCREENSHOT=NO\r\n") << asWritten << QByteArray("/a/")
        << false;
}

void ConfigFileTest::readsSettingLines() {
    QFETCH(QByteArray, contents);
    QFETCH(PathLetters, pathLetters);
    QFETCH(QByteArray, imagePath);
    QFETCH(bool, shown);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string configPath = dir.filePath("conf.ini").toStdString();
    {
        // Written in binary, so the \r\n bytes reach the reader unchanged.
        std::ofstream out(configPath, std::ios::binary);
        out.write(contents.constData(), contents.size());
    }

    const ConfigSettings settings = keldar::ReadConfigFile(configPath, kDefaults, pathLetters);
    QCOMPARE(QByteArray::fromStdString(settings.imagePath), imagePath);
    // No row sets the default path again, so a changed path is one the file set.
    QCOMPARE(settings.imagePathOrigin == keldar::ImagePathOrigin::ConfigFile,
             settings.imagePath != kDefaults.imagePath);
    QCOMPARE(settings.showScreenshotButton, shown);
}

// The defaults passed in hide the button, unlike kDefaults. A false result therefore shows that
// the caller's defaults came back, not built-in ones.
void ConfigFileTest::keepsDefaultsWhenTheFileCannotBeRead() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const ConfigSettings changed{"/elsewhere/", false};

    const auto missing = keldar::ReadConfigFile(dir.filePath("conf.ini").toStdString(), changed,
                                                PathLetters::AsWritten);
    QCOMPARE(missing.imagePath, changed.imagePath);
    QCOMPARE(missing.showScreenshotButton, false);

    // A directory where the file should be opens on some systems but cannot be read.
    QVERIFY(QDir(dir.path()).mkdir("conf.ini"));
    // The same defaults must come back whether the open fails or a later read fails.
    const auto directory = keldar::ReadConfigFile(dir.filePath("conf.ini").toStdString(), changed,
                                                  PathLetters::AsWritten);
    QCOMPARE(directory.imagePath, changed.imagePath);
    QCOMPARE(directory.showScreenshotButton, false);
}

// A stream buffer that hands out its text and then fails, like a file whose disk goes away.
class FailingBuffer : public std::streambuf {
public:
    // Puts the whole text in the get area once, so reads are served from m_text until it is used
    // up.
    explicit FailingBuffer(std::string text) : m_text(std::move(text)) {
        setg(m_text.data(), m_text.data(), m_text.data() + m_text.size());
    }

protected:
    // Called only once the get area is exhausted. Instead of reporting end of file, it throws.
    int_type underflow() override { throw std::ios_base::failure("read fault"); }

private:
    // Owns the characters the get area points into, so it lives as long as the buffer.
    std::string m_text;
};

// The fault strikes while reading the unterminated "IMAGE_PATH=/cut". The expected path is
// "/before/", so that partial line is dropped, the earlier lines are kept, and ReadConfigLines
// does not let the exception escape.
void ConfigFileTest::keepsLinesReadBeforeAFault() {
    FailingBuffer buffer("IMAGE_PATH=/before/\r\nSCREENSHOT=NO\r\nIMAGE_PATH=/cut");
    std::istream in(&buffer);
    const auto settings = keldar::ReadConfigLines(in, kDefaults, PathLetters::AsWritten);
    QCOMPARE(settings.imagePath, std::string("/before/"));
    QCOMPARE(settings.showScreenshotButton, false);
}

// Opening a FIFO for reading blocks until a writer appears, so a reader that does not check the
// file type hangs.
void ConfigFileTest::readsOnlyARegularFile() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string fifo = dir.filePath("conf.ini").toStdString();
    QCOMPARE(::mkfifo(fifo.c_str(), 0600), 0);
    // Should the reader wait for a writer, one that writes a setting comes after 2 s.
    auto reading = std::async(std::launch::async, [&] {
        return keldar::ReadConfigFile(fifo, kDefaults, PathLetters::AsWritten);
    });
    // If the read is still pending after 2 s, a non-blocking writer lets it finish. Without that,
    // the future's destructor would wait forever before QFAIL could report.
    if (reading.wait_for(std::chrono::seconds(2)) != std::future_status::ready) {
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        const std::string_view setting = "SCREENSHOT=NO\n";
        if (writer >= 0) {
            (void)!::write(writer, setting.data(), setting.size());
            ::close(writer);
        }
        QFAIL("reading a FIFO waited for a writer");
    }
    // A shown button means nothing was read and the defaults came back.
    QCOMPARE(reading.get().showScreenshotButton, true);

    // A link to a device is no regular file either.
    const std::string link = dir.filePath("link.ini").toStdString();
    // The link is followed to /dev/null, a character device, so the defaults must come back.
    QCOMPARE(::symlink("/dev/null", link.c_str()), 0);
    QCOMPARE(keldar::ReadConfigFile(link, kDefaults, PathLetters::AsWritten).imagePath,
             kDefaults.imagePath);
}

void ConfigFileTest::readsOnlyTheWholeLinesOfTheFirst64KiB() {
    struct Case {
        std::size_t settingAt;  // where "SCREENSHOT=NO" starts
        bool shown;
    };
    const std::string setting = "SCREENSHOT=NO\r\n";
    // A setting ending exactly at the limit is read. If it starts 2 bytes later, its line crosses
    // the limit and is dropped, and one past the limit is never seen.
    const Case cases[] = {
        {keldar::kConfigFileLimit - setting.size(), false},     // ends at the limit
        {keldar::kConfigFileLimit - setting.size() + 2, true},  // its line is cut
        {keldar::kConfigFileLimit + 100, true},                 // beyond
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const std::string path = dir.filePath("conf.ini").toStdString();
        {
            // Comment lines of 64 bytes, a shorter one to put the setting in place, the setting,
            // then more comments.
            std::string text;
            // Each filler line is '#', 61 dashes and "\r\n", 64 bytes in all.
            while (text.size() + 64 <= c.settingAt) {
                text += '#';
                text.append(61, '-');
                text += "\r\n";
            }
            // A shorter line ending in '\n' brings the text exactly to settingAt. For a 65536-byte
            // limit and the first case, settingAt is 65521: 1023 full lines reach 65472, and a pad
            // of 49 bytes follows.
            if (text.size() < c.settingAt) {
                text += '#';
                text.append(c.settingAt - text.size(), '-');
                text.back() = '\n';
            }
            text += setting;
            // The trailing comment pushes the file past the limit in every case.
            text += std::string(200, '#') + "\n";
            std::ofstream(path, std::ios::binary) << text;
        }
        const auto settings = keldar::ReadConfigFile(path, kDefaults, PathLetters::AsWritten);
        // On failure the message shows settingAt.
        QVERIFY2(settings.showScreenshotButton == c.shown, std::to_string(c.settingAt).c_str());
    }
}

QTEST_GUILESS_MAIN(ConfigFileTest)
#include "config_file_test.moc"
