// SPDX-License-Identifier: GPL-3.0-or-later
#include <QTest>

#include "screenshot_path.h"

class ScreenshotPathTest : public QObject {
    Q_OBJECT

private slots:
    void buildsTheBitmapPath_data();
    void buildsTheBitmapPath();
    void keepsAnImagePathFromTheConfigFile();
};

// Each example becomes two rows, one per separator, so the 12 examples give 24 rows plus the one
// added after the loop; the separator is part of each row name, so no two names clash.
void ScreenshotPathTest::buildsTheBitmapPath_data() {
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("currentFile");
    QTest::addColumn<QString>("imagePath");
    QTest::addColumn<QString>("bitmapPath");

    // The rule's worked examples, written with "\" and run with each separator: the rule must
    // not depend on which one the system uses.
    struct Example {
        const char* name;
        const char* currentFile;
        const char* imagePath;
        const char* bitmapPath;
    };
    // The rows pin down these cases: every "kss" is replaced left to right without overlap
    // (kssss.kss gives bmpss.bmp), also inside the image path and across the point where image
    // path and name meet (D:\xk with ss.kss gives D:\xbmp.bmp); upper-case KSS is left alone, so
    // that row's expected result is the capture's own path.
    const Example examples[] = {
        {"plain", R"(C:\logs\pass1.kss)", R"(D:\SHOTS\)", R"(D:\SHOTS\pass1.bmp)"},
        {"one-letter stem", R"(C:\logs\p.kss)", R"(D:\SHOTS\)", R"(D:\SHOTS\p.bmp)"},
        {"kss in the stem", R"(C:\logs\kss_pass1.kss)", R"(D:\SHOTS\)",
         R"(D:\SHOTS\bmp_pass1.bmp)"},
        {"no dot", R"(C:\logs\capture)", R"(D:\SHOTS\)", R"(D:\SHOTS\c)"},
        {"dot only in a directory", R"(C:\a.b\longcapture)", R"(D:\SHOTS\)", R"(D:\SHOTS\longca)"},
        {"no capture yet", "", R"(D:\SHOTS\)", R"(D:\SHOTS\)"},
        {"kss in the image path", R"(C:\logs\pass1.kss)", R"(C:\kss\)", R"(C:\bmp\pass1.bmp)"},
        {"no final separator", R"(C:\logs\pass1.kss)", R"(D:\SHOTS)", R"(D:\SHOTSpass1.bmp)"},
        {"upper-case KSS kept", R"(C:\logs\PASS1.KSS)", R"(C:\logs\)", R"(C:\logs\PASS1.KSS)"},
        {"every kss, no overlap", R"(C:\logs\kssss.kss)", R"(D:\)", R"(D:\bmpss.bmp)"},
        {"no separator: cut at d + 1", "pass1.kss", "", "pass1.k"},
        {"kss across the join", R"(C:\ss.kss)", R"(D:\xk)", R"(D:\xbmp.bmp)"},
    };
    for (const QChar separator : {QChar(u'\\'), QChar(u'/')}) {
        const auto withSeparator = [separator](const char* text) {
            // Every backslash becomes the row's separator, so with '\' the text stays as written
            // and with '/' C:\logs\pass1.kss becomes C:/logs/pass1.kss.
            return QString::fromUtf8(text).replace(u'\\', separator);
        };
        for (const Example& e : examples) {
            QTest::addRow("%s, separator %c", e.name, separator.toLatin1())
                << separator << withSeparator(e.currentFile) << withSeparator(e.imagePath)
                << withSeparator(e.bitmapPath);
        }
    }
    // A separator of the other kind is part of the name.
    QTest::newRow("backslash in a name on /")
        << QChar(u'/') << QStringLiteral("/logs/a\\b.kss") << QStringLiteral("/shots/")
        << QStringLiteral("/shots/a\\b.bmp");
}

void ScreenshotPathTest::buildsTheBitmapPath() {
    QFETCH(QChar, separator);
    QFETCH(QString, currentFile);
    QFETCH(QString, imagePath);
    QFETCH(QString, bitmapPath);
    // The separator is an argument, so both kinds are exercised on whatever system runs the test;
    // QCOMPARE is exact, case included.
    QCOMPARE(keldar::BitmapPath(currentFile, imagePath, separator), bitmapPath);
}

// With ImagePathOrigin::ConfigFile the image path must come through untouched and only the
// capture's part has "kss" replaced: "/home/kss/shots/" keeps its kss, "/srv/xk" with "ss.kss"
// gives "/srv/xkss.bmp", and an empty capture leaves just the image path.
void ScreenshotPathTest::keepsAnImagePathFromTheConfigFile() {
    using keldar::ImagePathOrigin;
    const struct {
        const char* imagePath;
        const char* currentFile;
        const char* bitmapPath;
    } cases[] = {
        {"/home/kss/shots/", "/data/kss_pass1.kss", "/home/kss/shots/bmp_pass1.bmp"},
        {"/srv/xk", "/data/ss.kss", "/srv/xkss.bmp"},  // no "kss" across the join either
        {"/srv/shots/", "", "/srv/shots/"},
    };
    for (const auto& c : cases) {
        QCOMPARE(keldar::BitmapPath(c.currentFile, c.imagePath, u'/', ImagePathOrigin::ConfigFile),
                 QString(c.bitmapPath));
    }
}

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, with no widgets created.
QTEST_GUILESS_MAIN(ScreenshotPathTest)
#include "screenshot_path_test.moc"
