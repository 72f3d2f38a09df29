// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QLabel>
#include <QTest>

#include "info_window.h"

using keldar::Info;

namespace {

// Lists the visible top-level Info widgets, so tests can count the open windows.
QList<Info*> OpenInfoWindows() {
    QList<Info*> open;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* info = qobject_cast<Info*>(widget); info && info->isVisible()) {
            open.append(info);
        }
    }
    return open;
}

// Returns the text of the child label with that object name, or a placeholder naming it, so a
// failed comparison shows which label was missing.
QString Caption(const Info* info, const char* label) {
    const auto* found = info->findChild<QLabel*>(QLatin1String(label));
    return found ? found->text() : QStringLiteral("<no %1>").arg(QLatin1String(label));
}

}  // namespace

class InfoWindowTest : public QObject {
    Q_OBJECT

private slots:
    void opensOneWindowWithoutOwner();
    void loadsAgainAfterClosing();
    void showsItsPictures();
    void captionsShowWhole();
};

// While a window is open, Show returns that same window. It has no parent and is not modal, so it
// blocks no other window.
void InfoWindowTest::opensOneWindowWithoutOwner() {
    Info* first = Info::Show();
    Info* second = Info::Show();
    QCOMPARE(second, first);
    QCOMPARE(OpenInfoWindows().size(), 1);
    QVERIFY(first->parentWidget() == nullptr);
    QVERIFY(!first->isModal());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QCOMPARE(Caption(first, "versionLine"), QStringLiteral("Version 0.3    (02 Dec 2018)"));
    first->close();
}

void InfoWindowTest::loadsAgainAfterClosing() {
    QPointer<Info> first = Info::Show();
    first->close();
    // Runs the pending deferred deletions, so the QPointer turns null if closing deleted the
    // window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY2(first.isNull(), "a closed Info window is unloaded");

    Info* again = Info::Show();
    QCOMPARE(OpenInfoWindows().size(), 1);
    QCOMPARE(Caption(again, "versionLine"), QStringLiteral("Version 0.3    (02 Dec 2018)"));
    QCOMPARE(Caption(again, "disclaimer"), Info::DisclaimerText());
    again->close();
}

void InfoWindowTest::showsItsPictures() {
    Info* info = Info::Show();
    const auto* image = info->findChild<QLabel*>(QStringLiteral("picture"));
    QVERIFY(image);
    QCOMPARE(image->pixmap().size(), QSize(300, 209));
    QVERIFY(keldar::ProgramIcon().availableSizes().contains(QSize(64, 63)));
    info->close();
}

// Skips wrapping and picture labels. For the rest, the width each label asks for must fit its
// actual width, so no caption is cut.
void InfoWindowTest::captionsShowWhole() {
    Info* info = Info::Show();
    for (const QLabel* label : info->findChildren<QLabel*>()) {
        if (label->wordWrap() || !label->pixmap().isNull()) {
            continue;
        }
        QVERIFY2(label->sizeHint().width() <= label->width(), qPrintable(label->objectName()));
    }
    info->close();
}

QTEST_MAIN(InfoWindowTest)
#include "info_window_test.moc"
