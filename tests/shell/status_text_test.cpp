// SPDX-License-Identifier: GPL-3.0-or-later
// The status line's text fitted to its room: only the middle of the capture's folders gives way.
#include <QTest>

#include "status_text.h"

using keldar::FitStatusText;
using keldar::StatusText;

// Each row gives the three parts of a status line, the room in units and the result expected when
// Characters measures the text.
class StatusTextTest : public QObject {
    Q_OBJECT

private slots:
    void onlyTheFoldersGiveWay_data();
    void onlyTheFoldersGiveWay();
};

namespace {

// One unit per character, so the cases read as counts.
int Characters(QStringView text) {
    return static_cast<int>(text.size());
}

const QString kBefore = QStringLiteral("Receiving from 127.0.0.1:18001 - 15 beacons - ");
const QString kPath = QStringLiteral("/home/ana/captures/keldar-20240517-123456Z.kss");
const QString kAfter = QStringLiteral(" - 18 frames shared, 0 waiting");

}  // namespace

void StatusTextTest::onlyTheFoldersGiveWay_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("room");
    QTest::addColumn<QString>("fitted");
    // whole is the unshortened length, so a room equal to it must leave the text untouched.
    const int whole = static_cast<int>((kBefore + kPath + kAfter).size());

    QTest::newRow("fits") << kBefore << kPath << kAfter << whole << kBefore + kPath + kAfter;
    // One unit over: "a/" (2 characters) becomes "…" (1), so the text is one shorter.
    QTest::newRow("one too many: two folder characters make room for the ellipsis")
        << kBefore << kPath << kAfter << whole - 1
        << kBefore + "/home/an…captures/keldar-20240517-123456Z.kss" + kAfter;
    // Ten over: "e/ana/captu" (11 characters) becomes "…", ten shorter, cut from the middle of the
    // folders.
    QTest::newRow("ten too many") << kBefore << kPath << kAfter << whole - 10
                                  << kBefore + "/hom…res/keldar-20240517-123456Z.kss" + kAfter;
    // Room 40 is less than the before and after texts alone, yet both stay whole and the path
    // keeps only "…/" and the file name, so the result may exceed the room.
    QTest::newRow("the file name at the least")
        << kBefore << kPath << kAfter << 40 << kBefore + "…/keldar-20240517-123456Z.kss" + kAfter;
    // Backslash folders: 22 characters fit into 16 by turning "Users\a" (7) into "…".
    QTest::newRow("Windows folders") << ""
                                     << R"(C:\Users\ana\pass1.kss)"
                                     << "" << 16 << R"(C:\…na\pass1.kss)";
    // A path with no folders, or with its file at the root, is kept whole however small the room.
    QTest::newRow("a bare file name stays")
        << kBefore << "pass1.kss" << kAfter << 10 << kBefore + "pass1.kss" + kAfter;
    QTest::newRow("a file at the root stays") << ""
                                              << "/pass1.kss"
                                              << "" << 5 << "/pass1.kss";
    // With an empty path nothing can give way, so before and after stay whole even at room 20.
    QTest::newRow("no path: state and counts stay whole")
        << "Connection lost (Connection refused), retrying in 4 s"
        << "" << kAfter << 20 << "Connection lost (Connection refused), retrying in 4 s" + kAfter;
}

void StatusTextTest::onlyTheFoldersGiveWay() {
    QFETCH(QString, before);
    QFETCH(QString, path);
    QFETCH(QString, after);
    QFETCH(int, room);
    QFETCH(QString, fitted);
    QCOMPARE(FitStatusText({before, path, after}, room, Characters), fitted);
}

QTEST_APPLESS_MAIN(StatusTextTest)
#include "status_text_test.moc"
