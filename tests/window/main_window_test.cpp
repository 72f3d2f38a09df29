// SPDX-License-Identifier: GPL-3.0-or-later
// The main window driven through its controls: start-up, the Open command with the dialog
// answered by the test, browsing, parameter selection, the chart, and handlers that run in
// the middle of a decode pass.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QUrl>
#include <cmath>
#include <memory>
#include <tuple>

#include "chart.h"
#include "file_queue.h"
#include "history_command.h"
#include "history_window.h"
#include "option_group.h"
#include "picture_box.h"
#include "sample_capture.h"
#include "scroll_bar.h"
#include "value_box.h"
#include "window_fixture.h"

using namespace keldar;
using namespace keldar::testing;

namespace {

// Background of a value box whose parameter is not selected; startUpState and selectingAParameter
// compare every box against it.
const QColor kWhite(255, 255, 255);
// Background of the value box of the selected parameter, checked after Select and after an Open,
// which selects parameter 1.
const QColor kPaleYellow(255, 255, 192);  // &H00C0FFFF

// The colour compared is the Base role of the box's palette, the role a line edit fills behind its
// text.
QColor BackColour(const QLineEdit* box) {
    return box->palette().color(QPalette::Base);
}

// Clicks near the left edge at mid-height, so the click lands inside the selector whatever the
// length of its caption.
void Select(const WindowControls& ui, int k) {
    auto* option = ui.Selector(k);
    QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(6, option->height() / 2));
}

// Runs `handler` once, as soon as the running decode pass has handed the window `after`
// beacons.
void WhenStored(MainWindow& window, int after, const std::function<void()>& handler) {
    // The connection is kept in a shared_ptr that the lambda captures, so the lambda can
    // disconnect itself; that is what makes `handler` run only once although decodeProgressed
    // keeps firing for the rest of the pass.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(&window, &MainWindow::decodeProgressed, &window,
                                   [&window, after, handler, connection] {
                                       // A pass can hand over several beacons between two progress
                                       // signals, so the count seen here can be above `after`; the
                                       // tests therefore check a range, such as 10 to 149, not an
                                       // exact number.
                                       if (window.State().BeaconCount >= after) {
                                           // Disconnecting before the handler runs keeps a handler
                                           // that pumps events and triggers more progress signals
                                           // from running a second time.
                                           QObject::disconnect(*connection);
                                           handler();
                                       }
                                   });
}

// 200 beacons numbered from 100, as Pass(200, 100, "") gives them, with a record of a mebibyte
// after the tenth: the pass hands the window the first ten from inside that record.
QString WriteLongPass(Workspace& workspace, const QString& name) {
    // Beacons 1 to 10 carry commands 100 to 109, then a record of 1 << 20 = 1048576 bytes, then
    // 190 beacons from 110: 200 beacons in all, the last with command 110 + 189 = 299.
    return WriteWithLongRecord(workspace, name, Pass(10, 100, ""), qint64{1} << 20,
                               Pass(190, 110, ""));
}

}  // namespace

// Each private slot is a test function; initTestCase runs once before them all, and init runs
// before each one, once for every data row.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    // sizeIsRemembered reads and writes the same IniFormat, UserScope settings, which this points
    // at m_settingsDir, so the tests never touch the user's own file.
    void initTestCase() {
        // The window remembers its size in the user's settings: here, the test's own.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    }
    // Several tests call QLocale::setDefault; resetting to the C locale here keeps a German
    // decimal comma from reaching the number texts of the tests after them.
    void init() { QLocale::setDefault(QLocale::c()); }

    void longValuesShowTheirStart();
    void counterShowsTheWidestTextWhole();
    void statusLineTextStandsOutFromItsBackground();
    void captionsShowWhole();
    void noNeverShownControls();
    void barsCheckBoxHasTheFormBackground();
    void startUpCaptions_data();
    void startUpCaptions();
    void startUpState();
    void largerWindowGivesTheChartTheRoom();
    void sizeIsRemembered();
    void fileQueueFromSelection_data();
    void fileQueueFromSelection();
    void openDecodesEverySelectedFile_data();
    void openDecodesEverySelectedFile();
    void cancelDecodesTheLastSelectionAgain_data();
    void cancelDecodesTheLastSelectionAgain();
    void oversizedSelectionShowsMessageAndDecodesNothing();
    void emptyCaptureOffersPositionsZeroAndOne_data();
    void emptyCaptureOffersPositionsZeroAndOne();
    void selectingAParameter_data();
    void selectingAParameter();
    void checkBoxTogglesBarsAndLine();
    void valuesUseTheLocaleDecimalSeparator_data();
    void valuesUseTheLocaleDecimalSeparator();
    void scrollDuringPass();
    void selectionDuringPass();
    void toggleBeforeFirstSelectionDuringPass();
    void secondOpenDuringPassIsRefused();
    void capturesGivenOpenAsOneCommand();
    void statusLineSaysWhenTheTableIsFull();
    void historyOpensAWindowOfItsOwn();
    void valuesOutsideALimitAreMarked();
    void dropsOpenAsOneCommand();
    void dropDuringPassIsRefused();
    void counterScrollBarAndGridNameOneBeaconAfterAnOpen_data();
    void counterScrollBarAndGridNameOneBeaconAfterAnOpen();
    void tlmFileMenuFollowsTheStoredBeacons();
    void chartDescribesTheBeaconUnderThePointer_data();
    void chartDescribesTheBeaconUnderThePointer();

private:
    // A member, so the settings folder lasts as long as the test object and stays valid across
    // every test function.
    QTemporaryDir m_settingsDir;
};

// One beacon whose values are too wide for their boxes, checked for how each box shortens its text
// and shows it whole on hover.
void MainWindowTest::longValuesShowTheirStart() {
    Workspace workspace;
    Bytes capture;
    // Values at the top of a 32-bit signed and a 16-bit unsigned range; the tuples below name the
    // boxes and the texts they become.
    Append(capture, BeaconBuilder().U32(210, 2147483647).U16(190, 65535).Record());
    // Choose arms the test's dialog, so the next Open gets this path without a real dialog being
    // shown.
    workspace.dialog.Choose(workspace.Write("a.kss", capture));
    MainWindow window(workspace.Services());
    const WindowControls ui(window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    ui.open->trigger();
    // PassEnds comes from the fixture; every check below needs the decode pass finished.
    QVERIFY(PassEnds(window));

    // Neither fits at the box's size; the shorter shows whole in a smaller size, the longer
    // says with an ellipsis that it goes on. Resting on either shows it whole.
    const QList<std::tuple<int, QString, QString>> wide = {{19, "2147483647", "…"},
                                                           {17, "233033.29", "233033.29"}};
    // Each tuple holds the box, its full text and the end its shown text must have: an ellipsis
    // for the integer, which goes on past the box even in the smaller font, and the whole number
    // for the value that fits once shrunk.
    for (const auto& [k, text, shownEnd] : wide) {
        QLineEdit* box = ui.ValueBox(k);
        QCOMPARE(box->text(), text);
        // Guards the test's premise: if the font let the text fit, the checks on shrinking and the
        // ellipsis would prove nothing.
        QVERIFY2(box->fontMetrics().horizontalAdvance(text) > box->width(), "fits anyway");
        // Cursor position 0, with its rectangle within 4 px of the left edge, means the line edit
        // is scrolled to the start of the text, not to its end.
        QCOMPARE(box->cursorPosition(), 0);
        QVERIFY(box->inputMethodQuery(Qt::ImCursorRectangle).toRect().left() < 4);

        auto* valueBox = qobject_cast<toolkit::ValueBox*>(box);
        QVERIFY(valueBox != nullptr);
        // The box reports itself as not fitting, which is what makes it draw a shortened text and
        // offer a tip.
        QVERIFY(!valueBox->TextFits());
        QVERIFY2(valueBox->ShownText().endsWith(shownEnd), qPrintable(valueBox->ShownText()));
        QVERIFY(valueBox->ShownText().startsWith(text.left(4)));
        // Whichever way the box shortens the text, its font never goes below kSmallestPointSize.
        QVERIFY(valueBox->ShownFont().pointSizeF() >= toolkit::ValueBox::kSmallestPointSize);
        const QPoint at = box->rect().center();
        QHelpEvent hover(QEvent::ToolTip, at, box->mapToGlobal(at));
        // A ToolTip help event stands in for resting the pointer on the box; QToolTip::text then
        // holds what the tip shows.
        QApplication::sendEvent(box, &hover);
        QCOMPARE(QToolTip::text(), text);
        // Hides the tip so that it does not carry into the check of the next box.
        QToolTip::hideText();
    }
    // A value that fits shows as it is, with no tip.
    auto* fitting = qobject_cast<toolkit::ValueBox*>(ui.ValueBox(2));
    // Box 2's value fits at the normal size, so nothing is shortened and the font is the box's
    // own.
    QVERIFY(fitting->TextFits());
    QCOMPARE(fitting->ShownText(), fitting->text());
    QCOMPARE(fitting->ShownFont(), fitting->font());
    const QPoint at = fitting->rect().center();
    QHelpEvent hover(QEvent::ToolTip, at, fitting->mapToGlobal(at));
    QApplication::sendEvent(fitting, &hover);
    // QTRY_VERIFY gives the event loop time, since a tip left showing can take a moment to hide.
    QTRY_VERIFY(!QToolTip::isVisible());
}

// Checks a contrast ratio of at least 4.5:1; black text on white, for example, gives (1 + 0.05) /
// (0 + 0.05) = 21.
void MainWindowTest::statusLineTextStandsOutFromItsBackground() {
    Workspace workspace;
    MainWindow window(workspace.Services());
    const WindowControls ui(window);
    // The contrast ratio of two colours by their relative luminance in sRGB.
    const auto luminance = [](const QColor& colour) {
        const auto linear = [](double c) {
            // Linearises one channel given in 0..1; at or below 0.04045 it takes the straight
            // segment, so 0.04 gives 0.04 / 12.92 ≈ 0.0031, and above it the 2.4 power curve.
            return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        // The three weights add up to 1, so white has luminance 1 and black 0.
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
               0.0722 * linear(colour.blueF());
    };
    const double text = luminance(ui.statusLine->palette().color(QPalette::Text));
    const double background = luminance(ui.statusLine->palette().color(QPalette::Base));
    // The larger luminance goes on top, so the order of text and background does not matter, and
    // the added 0.05 keeps the ratio finite for black.
    const double ratio = (std::max(text, background) + 0.05) / (std::min(text, background) + 0.05);
    QVERIFY2(ratio >= 4.5, qPrintable(QString("%1:1").arg(ratio)));
}

void MainWindowTest::counterShowsTheWidestTextWhole() {
    Workspace workspace;
    MainWindow window(workspace.Services());
    const WindowControls ui(window);
    // Both numbers at 32767, the scroll bar's maximum that startUpState checks, give the widest
    // text the counter can hold.
    const QString widest = "#32767 / 32767";
    ui.counter->setText(widest);
    QCOMPARE(ui.counter->text(), widest);
    // Two pixels on either side of the text and one for the cursor, as the line edit keeps.
    QVERIFY(ui.counter->fontMetrics().horizontalAdvance(widest) + 5 <=
            ui.counter->contentsRect().width());
    // QRect::right() is inclusive, hence the + 1: the counter ends at x = 649, so a wider counter
    // must grow to the left.
    QCOMPARE(ui.counter->geometry().right() + 1, 649);  // the right edge stays
    // Right alignment keeps the numbers against that fixed right edge.
    QCOMPARE(ui.counter->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    // The status line must end before the counter begins, so the widened counter cannot cover it.
    QVERIFY(ui.statusLine->geometry().right() < ui.counter->geometry().left());
}

void MainWindowTest::captionsShowWhole() {
    Workspace workspace;
    MainWindow window(workspace.Services());
    const WindowControls ui(window);
    // A size hint no wider than the control means none of the 27 captions or unit labels is cut
    // off.
    for (int k = 1; k <= 27; ++k) {
        QVERIFY2(ui.Selector(k)->sizeHint().width() <= ui.Selector(k)->width(),
                 qPrintable(ui.Selector(k)->text()));
        QVERIFY2(ui.UnitLabel(k)->sizeHint().width() <= ui.UnitLabel(k)->width(),
                 qPrintable(ui.UnitLabel(k)->text()));
    }
    QVERIFY(ui.bars->sizeHint().width() <= ui.bars->width());
    // One font for the menu bar and every drop-down menu.
    const QFontInfo windowFont(window.font());
    // The menu bar is not a QMenu, so it is put into the list by hand before the drop-down menus
    // found as children.
    QList<QWidget*> menus = {window.menuBar()};
    for (QMenu* menu : window.findChildren<QMenu*>()) {
        menus.append(menu);
    }
    for (QWidget* menu : menus) {
        const QFontInfo menuFont(menu->font());
        QCOMPARE(menuFont.family(), windowFont.family());
        QCOMPARE(menuFont.pixelSize(), windowFont.pixelSize());
    }
}

void MainWindowTest::noNeverShownControls() {
    Workspace workspace;
    MainWindow window(workspace.Services());
    const WindowControls ui(window);
    window.show();
    // Waits for the window to be active, not just exposed, since the focus check below needs a
    // focus widget in an active window.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // No template controls and no hidden logs: every control but the screenshot canvas can
    // be seen.
    for (const char* name :
         {"parameterSelectorTemplate", "valueBoxTemplate", "unitLabelTemplate",
          "parameterSelector0", "frameLog", "beaconLog", "hexDump", "fileQueue"}) {
        // None of these names may exist at all, hidden or not.
        QVERIFY2(window.findChild<QObject*>(name) == nullptr, name);
    }
    // Every descendant of the inner area must be visible, except the screenshot canvas and the
    // screenshot button.
    for (const QWidget* control : ui.inner->findChildren<QWidget*>()) {
        if (control != ui.canvas && control != ui.screenshotButton) {
            QVERIFY2(control->isVisible(), qPrintable(control->objectName()));
        }
    }
    // No button may carry the caption Option1.
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        QVERIFY(button->text() != "Option1");
    }
    // The key focus is on a control the user sees: a key selects a parameter that is shown.
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus != nullptr && focus->isVisible());
    // Space on the focused widget must select a parameter between 1 and 27, which shows that the
    // focus rests on a parameter selector.
    QTest::keyClick(focus, Qt::Key_Space);
    QVERIFY(window.SelectedParameter() >= 1 && window.SelectedParameter() <= 27);
}

void MainWindowTest::barsCheckBoxHasTheFormBackground() {
    Workspace workspace;
    MainWindow window(workspace.Services());
    const WindowControls ui(window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Renders the inner area into an image, so the colour checked is the colour painted on screen.
    const QImage picture = ui.inner->grab().toImage();
    // The check box's top right corner lies over the chart, beside the caption.
    const QPoint corner = ui.bars->mapTo(ui.inner, QPoint(ui.bars->width() - 1, 0));
    // Maps the corner into the chart's parent, whose coordinates chart->geometry() uses, to show
    // that the corner overlaps the chart.
    QVERIFY(ui.chart->geometry().contains(ui.chart->parentWidget()->mapFrom(ui.inner, corner)));
    // Even over the chart, the corner pixel is the form's (240, 240, 240).
    QCOMPARE(QColor(picture.pixel(corner)), QColor(240, 240, 240));
}

// Rows give the kind of control, the parameter number and its expected caption; an empty text
// means that parameter shows no unit.
void MainWindowTest::startUpCaptions_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("k");
    QTest::addColumn<QString>("text");
    QTest::newRow("selector 1") << "selector" << 1 << "Cmds since boot";
    QTest::newRow("selector 23") << "selector" << 23 << "Spacecraft Mode";
    QTest::newRow("selector 27") << "selector" << 27 << "Enable SPS";
    QTest::newRow("unit 1") << "unit" << 1 << "";
    QTest::newRow("unit 2") << "unit" << 2 << "C";
    QTest::newRow("unit 7") << "unit" << 7 << "mA";
    QTest::newRow("unit 19") << "unit" << 19 << "DN";
    QTest::newRow("unit 20") << "unit" << 20 << "deg";
    QTest::newRow("unit 21") << "unit" << 21 << "deg";
    QTest::newRow("unit 22") << "unit" << 22 << "";
    QTest::newRow("unit 27") << "unit" << 27 << "";
}

void MainWindowTest::startUpCaptions() {
    QFETCH(QString, control);
    QFETCH(int, k);
    QFETCH(QString, text);
    Workspace workspace;
    MainWindow window(workspace.Services());
    const WindowControls ui(window);
    // One comparison picks the selector's or the unit label's text by the control column.
    QCOMPARE(control == "selector" ? ui.Selector(k)->text() : ui.UnitLabel(k)->text(), text);
}

void MainWindowTest::startUpState() {
    Workspace workspace;
    MainWindow window(workspace.Services());
    const WindowControls ui(window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(window.windowTitle(), "Keldar Telemetry Decoder (Tolvek)");
    // 752 × 510 is the inner area's design size, which largerWindowGivesTheChartTheRoom relies on
    // too.
    QCOMPARE(ui.inner->size(), QSize(752, 510));
    // It opens at the design size, its smallest, and can be made larger.
    QCOMPARE(window.size(), window.minimumSizeHint());
    QVERIFY(window.maximumSize().width() > window.width());
    QVERIFY(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    for (int k = 1; k <= 27; ++k) {
        // QVERIFY2 prints k, so a failure names the box that was not empty.
        QVERIFY2(ui.ValueBox(k)->text().isEmpty(), qPrintable(QString::number(k)));
        QCOMPARE(BackColour(ui.ValueBox(k)), kWhite);
        QVERIFY(ui.ValueBox(k)->isReadOnly());
        QVERIFY(!ui.Selector(k)->isChecked());
    }
    QCOMPARE(window.SelectedParameter(), 0);
    QVERIFY(ui.chartFrame->title().isEmpty());
    QVERIFY(ui.timestamp->text().isEmpty());
    QVERIFY(ui.counter->text().isEmpty());
    QVERIFY(ui.statusLine->text().isEmpty());
    // Before any file the scroll bar runs from 1 to 32767 and stands at 1.
    QCOMPARE(ui.scrollBar->Value(), 1);
    QCOMPARE(ui.scrollBar->Min(), 1);
    QCOMPARE(ui.scrollBar->Max(), 32767);
    QVERIFY(ui.bars->isChecked());
    QCOMPARE(ui.bars->text(), "B");
    QVERIFY(ui.screenshotButton->isVisible());
    QVERIFY(!ui.tlmFileMenu->menuAction()->isEnabled());
    QVERIFY(ui.open->isEnabled());
    QCOMPARE(ui.info->text(), "Info");
    // ImagePath is the workspace folder with a trailing separator.
    QCOMPARE(window.ImagePath(), workspace.directory.path() + QDir::separator());
    QCOMPARE(ui.chart->toolTip(), "graphical value");

    // The screenshot canvas lies over the inner area and is never seen.
    const QRect inner = ui.inner->rect();
    // The canvas is never visible, yet it keeps the inner area's rectangle; minimising and
    // restoring checks that this survives a new layout.
    QVERIFY(!ui.canvas->isVisible());
    QCOMPARE(ui.canvas->geometry(), inner);
    window.showMinimized();
    window.showNormal();
    QCOMPARE(ui.canvas->geometry(), inner);
    QVERIFY(!ui.canvas->isVisible());
}

void MainWindowTest::largerWindowGivesTheChartTheRoom() {
    Workspace workspace;
    MainWindow window(workspace.Services());
    const WindowControls ui(window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Eleven controls, one from each part of the window, whose design geometry is recorded before
    // the resize.
    const QList<QWidget*> controls = {
        ui.Selector(1), ui.ValueBox(27),     ui.UnitLabel(21), ui.chartFrame, ui.chart,    ui.bars,
        ui.timestamp,   ui.screenshotButton, ui.statusLine,    ui.counter,    ui.scrollBar};
    QList<QRect> design;
    for (QWidget* control : controls) {
        design.append(control->geometry());
    }

    // The window grows by 200 px in width and 100 px in height.
    const QSize extra(200, 100);
    window.resize(window.size() + extra);
    // QTRY_COMPARE waits, since the resize reaches the inner area through layout events.
    QTRY_COMPARE(ui.inner->size(), QSize(752, 510) + extra);
    const int dx = extra.width();
    const int dy = extra.height();
    // For example, the chart frame keeps its top left and grows 200 px wider and 100 px taller,
    // while "B" moves by (200, 100) to stay in the chart's corner.
    const QList<QRect> expected = {
        design[0],  // the grid keeps its place
        design[1],
        design[2],
        design[3].adjusted(0, 0, dx, dy),  // the chart takes the width and the height
        design[4].adjusted(0, 0, dx, dy),
        design[5].translated(dx, dy),       // "B" stays in the chart's corner
        design[6].translated(dx, 0),        // the timestamp over the chart's right edge
        design[7].translated(0, dy),        // the bottom bar stays at the bottom
        design[8].adjusted(0, dy, dx, dy),  // the status line takes the width
        design[9].translated(dx, dy),
        design[10].translated(dx, dy),
    };
    for (int i = 0; i < controls.size(); ++i) {
        QCOMPARE(controls[i]->geometry(), expected[i]);
    }
    // The canvas follows the inner area to its new size.
    QCOMPARE(ui.canvas->geometry(), ui.inner->rect());

    // Back at the design size, every control is at its design place; smaller is refused.
    window.resize(window.size() - 2 * extra);
    // The request is 200 × 100 below the design size; the inner area stops at 752 × 510 because
    // the minimum size refuses anything smaller.
    QTRY_COMPARE(ui.inner->size(), QSize(752, 510));
    // After growing and shrinking back, every control is exactly where it started: no drift from
    // the round trip.
    for (int i = 0; i < controls.size(); ++i) {
        QCOMPARE(controls[i]->geometry(), design[i]);
    }
}

// The scope ends the first window before the second is made, so the second reads whatever the
// first left in the settings.
void MainWindowTest::sizeIsRemembered() {
    Workspace workspace;
    QSize larger;
    {
        MainWindow window(workspace.Services());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        larger = window.size() + QSize(120, 80);
        window.resize(larger);
        QTRY_COMPARE(window.size(), larger);
    }
    MainWindow window(workspace.Services());
    // No show() is needed: the constructor already gives the remembered size.
    QCOMPARE(window.size(), larger);
    // A remembered size below the design size opens at the design size.
    QSettings(QSettings::IniFormat, QSettings::UserScope, "keldar", "keldar")
        .setValue("window/size", QSize(300, 200));
    // 300 × 200 lies below the design size, so the window ignores it and opens at minimumSizeHint.
    MainWindow small(workspace.Services());
    QCOMPARE(small.size(), small.minimumSizeHint());
    // Removes the window group, so later tests open at the design size again.
    QSettings(QSettings::IniFormat, QSettings::UserScope, "keldar", "keldar").remove("window");
}

// Rows hold the selection as the open dialog returns it, a folder then names separated by NUL or a
// single path, and the full paths expected in the queue.
void MainWindowTest::fileQueueFromSelection_data() {
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QStringList>("queue");
    const QChar nul(u'\0');
    // Without any NUL the whole selection is one path, queued as it is.
    QTest::newRow("one path") << "/logs/pass1.kss" << QStringList{"/logs/pass1.kss"};
    QTest::newRow("two names") << QString("/logs") + nul + "a.kss" + nul + "b.kss"
                               << QStringList{"/logs/a.kss", "/logs/b.kss"};
    // The root gets a separator all the same: "/" + "/" + "a.kss" gives "//a.kss".
    QTest::newRow("root directory keeps its own separator")
        << QString("/") + nul + "a.kss" + nul + "b.kss" << QStringList{"//a.kss", "//b.kss"};
    // An empty name between two NULs still makes an entry, the folder with its separator.
    QTest::newRow("empty name") << QString("/logs") + nul + nul + "b.kss"
                                << QStringList{"/logs/", "/logs/b.kss"};
    // A trailing NUL gives an empty last name, so "/logs/" ends the queue.
    QTest::newRow("trailing NUL") << QString("/logs") + nul + "a.kss" + nul
                                  << QStringList{"/logs/a.kss", "/logs/"};
    // An empty selection gives one empty entry, not an empty queue.
    QTest::newRow("empty selection") << "" << QStringList{""};
}

void MainWindowTest::fileQueueFromSelection() {
    QFETCH(QString, selection);
    QFETCH(QStringList, queue);
    // The separator is passed as '/', so the expected paths are the same on every platform.
    QCOMPARE(FileQueueFromSelection(selection, QChar('/')), queue);
}

void MainWindowTest::openDecodesEverySelectedFile_data() {
    QTest::addColumn<QStringList>("names");
    // Parameter 1 of each beacon in order across the files; a.kss gives 100 and 101, b.kss 200 to
    // 202.
    QTest::addColumn<QList<int>>("commands");  // parameter 1 of beacon 1, 2, ...
    QTest::addColumn<QStringList>("labels");   // chart row labels
    QTest::addColumn<QStringList>("timestamps");
    // A tab leads the timestamp text as the timestamp label shows it.
    const QString t = "\t2024-05-17 13:45:00.000 UTC";
    // a.kss has no timestamp, so its rows are labelled by number ("1", "2") and its beacons show
    // no timestamp.
    QTest::newRow("one file") << QStringList{"a.kss"} << QList<int>{100, 101}
                              << QStringList{"1", "2"} << QStringList{"", ""};
    // b.kss's beacons carry a timestamp, so their rows are labelled by its time, 13:45.
    QTest::newRow("two files") << QStringList{"a.kss", "b.kss"}
                               << QList<int>{100, 101, 200, 201, 202}
                               << QStringList{"1", "2", "13:45", "13:45", "13:45"}
                               << QStringList{"", "", t, t, t};
}

void MainWindowTest::openDecodesEverySelectedFile() {
    QFETCH(QStringList, names);
    QFETCH(QList<int>, commands);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, timestamps);
    Workspace workspace;
    workspace.Write("a.kss", Pass(2, 100, ""));
    workspace.Write("b.kss", Pass(3, 200, "2024-05-17 13:45:00.000 UTC"));
    MainWindow window(workspace.Services());
    const WindowControls ui(window);
    // One name is passed as a plain path, several as the folder-plus-names selection that
    // Selection builds.
    workspace.dialog.Choose(names.size() == 1 ? workspace.directory.filePath(names[0])
                                              : workspace.Selection(names));
    ui.open->trigger();
    QVERIFY(PassEnds(window));

    // Exactly one dialog request per Open.
    QCOMPARE(workspace.dialog.requests.size(), 1);
    const toolkit::OpenDialogRequest& request = workspace.dialog.requests[0];
    // The filter is in pairs separated by |: a description, then its pattern.
    QCOMPARE(request.filter,
             "Log Files (*.kss)|*.kss|Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
    QVERIFY(request.multipleSelection);
    // The request allows several files and a selection of up to 32767;
    // oversizedSelectionShowsMessageAndDecodesNothing covers a selection past the limit.
    QCOMPARE(request.maxSelectionLength, 32767);

    QStringList paths;
    for (const QString& name : names) {
        paths.append(workspace.directory.path() + '/' + name);
    }
    // The queue holds full paths in the order chosen; the current file and the status line name
    // the last one.
    QCOMPARE(window.FileQueue(), paths);
    QCOMPARE(window.CurrentFile(), paths.last());
    QCOMPARE(ui.statusLine->text(), paths.last());
    const int count = static_cast<int>(commands.size());
    QCOMPARE(window.State().BeaconCount, count);
    // One beacon line is logged for each beacon decoded.
    QCOMPARE(window.Logs().BeaconLines(), std::size_t(count));
    QCOMPARE(ui.counter->text(), QString("#1 / %1").arg(count));
    QCOMPARE(ui.scrollBar->Max(), count);
    QVERIFY(ui.open->isEnabled());
    // The arrow cursor is back after the pass; scrollDuringPass sees the wait cursor during it.
    QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);

    // Parameter 1 is selected and plotted over every beacon of the command.
    QCOMPARE(window.SelectedParameter(), 1);
    QVERIFY(ui.Selector(1)->isChecked());
    QCOMPARE(ui.chartFrame->title(), "Cmds since boot");
    QCOMPARE(BackColour(ui.ValueBox(1)), kPaleYellow);
    const toolkit::Chart& chart = *ui.chart;
    // Bars with a pen of 1 are the chart's state while "B" is checked.
    QCOMPARE(chart.Kind(), toolkit::ChartKind::Bar);
    QCOMPARE(chart.PenWidth(), 1.0f);
    QCOMPARE(chart.RowCount(), count);
    // Rows count from 1: row i holds beacon i.
    for (int i = 1; i <= count; ++i) {
        QCOMPARE(chart.CellValue(i), double(commands[i - 1]));
        QCOMPARE(chart.RowLabel(i), labels[i - 1]);
    }

    // Beacon k through the scroll bar; the pass itself left beacon 1 shown.
    QCOMPARE(ui.ValueBox(1)->text(), QString::number(commands[0]));
    // Counts down from the last beacon, so each step changes the shown beacon and the loop ends
    // back on beacon 1.
    for (int k = count; k >= 1; --k) {
        ui.scrollBar->SetValue(k);
        QCOMPARE(ui.counter->text(), QString("#%1 / %2").arg(k).arg(count));
        QCOMPARE(ui.ValueBox(1)->text(), QString::number(commands[k - 1]));
        // Every beacon that Pass writes shows SCIENCE in box 23.
        QCOMPARE(ui.ValueBox(23)->text(), "SCIENCE");
        // An empty text for a.kss's beacons, the tabbed timestamp for b.kss's.
        QCOMPARE(ui.timestamp->text(), timestamps[k - 1]);
    }
}

void MainWindowTest::cancelDecodesTheLastSelectionAgain_data() {
    QTest::addColumn<bool>("chooseFirst");
    QTest::newRow("cancel before any selection") << false;
    QTest::newRow("cancel after a selection") << true;
}

// An Open whose dialog is cancelled decodes the last selection again, or nothing if there has been
// none.
void MainWindowTest::cancelDecodesTheLastSelectionAgain() {
    QFETCH(bool, chooseFirst);
    Workspace workspace;
    const QString path = workspace.Write("a.kss", Pass(3, 100, "2024-05-17 12:34:56.789 UTC"));
    MainWindow window(workspace.Services());
    const WindowControls ui(window);
    if (chooseFirst) {
        workspace.dialog.Choose(path);
        ui.open->trigger();
        QVERIFY(PassEnds(window));
    }
    // The frame lines so far; the cancelled Open must add exactly as many again.
    const std::size_t frames = window.Logs().FrameLines();
    // Cancel makes the next dialog return no selection.
    workspace.dialog.Cancel();
    ui.open->trigger();
    QVERIFY(PassEnds(window));

    QCOMPARE(window.Logs().FrameLines(), 2 * frames);
    // Beacon lines add up across passes: 3 + 3 = 6 after a selection, 0 without one.
    QCOMPARE(window.Logs().BeaconLines(), chooseFirst ? 6u : 0u);
    QCOMPARE(window.State().BeaconCount, chooseFirst ? 3 : 0);
    // The queue is still the last selection, or empty when there never was one.
    QCOMPARE(window.FileQueue(), chooseFirst ? QStringList{path} : QStringList{});
    QCOMPARE(ui.statusLine->text(), chooseFirst ? path : QString());
    QCOMPARE(ui.counter->text(), chooseFirst ? QString("#1 / 3") : QString());
}

// A selection past the dialog's limit shows a message and leaves the table empty.
void MainWindowTest::oversizedSelectionShowsMessageAndDecodesNothing() {
    Workspace workspace;
    const QString path = workspace.Write("a.kss", Pass(3, 100, ""));
    MainWindow window(workspace.Services());
    const WindowControls ui(window);
    workspace.dialog.Choose(path);
    ui.open->trigger();
    QVERIFY(PassEnds(window));
    // TooLarge makes the next dialog report a selection over its limit.
    workspace.dialog.TooLarge();
    ui.open->trigger();
    QVERIFY(PassEnds(window));

    // The exact message text, shown once through the test's message service.
    QCOMPARE(workspace.messages.shown, QStringList{"Es wurden zu viele Dateien ausgewählt!"});
    // No beacon is stored, while the log keeps the 3 lines of the earlier pass and the grid, queue
    // and status line still show that pass.
    QCOMPARE(window.State().BeaconCount, 0);
    QCOMPARE(window.Logs().BeaconLines(), 3u);
    QCOMPARE(window.FileQueue(), QStringList{path});
    QCOMPARE(window.CurrentFile(), path);
    QCOMPARE(ui.statusLine->text(), path);
    QCOMPARE(ui.counter->text(), "#1 / 3");  // the window still shows the last decode
    QCOMPARE(ui.ValueBox(1)->text(), "100");
}

// entryOne holds boxes 1, 2, 23, 24 and 25 and the timestamp, as they stand when entry 1 is shown.
void MainWindowTest::emptyCaptureOffersPositionsZeroAndOne_data() {
    QTest::addColumn<bool>("earlierCommand");
    QTest::addColumn<QStringList>("entryOne");  // value boxes 1, 2, 23, 24, 25, timestamp
    // With nothing ever stored, entry 1 shows 0, 0.00, UNKNOWN, COARSE, False and no timestamp.
    QTest::newRow("nothing stored ever")
        << false << QStringList{"0", "0.00", "UNKNOWN", "COARSE", "False", ""};
    // After an earlier two-beacon Open, entry 1 still holds its first beacon, command 100 with its
    // timestamp: an empty capture does not clear the table.
    QTest::newRow("entry 1 of an earlier command")
        << true << QStringList{"100",    "0.00",  "SCIENCE",
                               "COARSE", "False", "\t2024-05-17 12:34:56.789 UTC"};
}

void MainWindowTest::emptyCaptureOffersPositionsZeroAndOne() {
    QFETCH(bool, earlierCommand);
    QFETCH(QStringList, entryOne);
    Workspace workspace;
    MainWindow window(workspace.Services());
    const WindowControls ui(window);
    if (earlierCommand) {
        workspace.dialog.Choose(
            workspace.Write("a.kss", Pass(2, 100, "2024-05-17 12:34:56.789 UTC")));
        ui.open->trigger();
        QVERIFY(PassEnds(window));
    }
    // A capture of zero bytes, which yields no beacon at all.
    workspace.dialog.Choose(workspace.Write("empty.kss", {}));
    ui.open->trigger();
    QVERIFY(PassEnds(window));
    const auto shown = [&ui] {
        return QStringList{ui.ValueBox(1)->text(),  ui.ValueBox(2)->text(),
                           ui.ValueBox(23)->text(), ui.ValueBox(24)->text(),
                           ui.ValueBox(25)->text(), ui.timestamp->text()};
    };

    // The bar's maximum drops to 0 while the counter still says #1: its value stays at 1, above
    // the maximum.
    QCOMPARE(ui.scrollBar->Max(), 0);
    QCOMPARE(ui.counter->text(), "#1 / 0");
    QCOMPARE(shown(), entryOne);
    QCOMPARE(ui.chart->RowCount(), 0);

    // One step to the left reaches position 0, shown as "#0 / 0".
    ui.scrollBar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    QCOMPARE(ui.scrollBar->Value(), 0);
    QCOMPARE(ui.counter->text(), "#0 / 0");
    // Positions 0 and 1 both show the values of entry 1.
    QCOMPARE(shown(), entryOne);
    ui.scrollBar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(ui.counter->text(), "#1 / 0");
    QCOMPARE(shown(), entryOne);
}

// plotted holds the chart values for the three beacons of a.kss, or nothing before any file.
void MainWindowTest::selectingAParameter_data() {
    QTest::addColumn<bool>("openFirst");
    QTest::addColumn<int>("k");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QList<double>>("plotted");
    QTest::newRow("battery voltage") << true << 6 << "Battery Voltage" << QList<double>{0, 1, 2};
    // The mode box shows SCIENCE, but the chart plots its number, 4.
    QTest::newRow("spacecraft mode plots the number")
        << true << 23 << "Spacecraft Mode" << QList<double>{4, 4, 4};
    QTest::newRow("before any file") << false << 6 << "Battery Voltage" << QList<double>{};
}

void MainWindowTest::selectingAParameter() {
    QFETCH(bool, openFirst);
    QFETCH(int, k);
    QFETCH(QString, caption);
    QFETCH(QList<double>, plotted);
    Workspace workspace;
    MainWindow window(workspace.Services());
    const WindowControls ui(window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (openFirst) {
        workspace.dialog.Choose(workspace.Write("a.kss", Pass(3, 100, "")));
        ui.open->trigger();
        QVERIFY(PassEnds(window));
    }
    // Before any file the bar still runs to 32767, so position 2 exists either way.
    ui.scrollBar->SetValue(2);
    const QString shownBefore = ui.ValueBox(1)->text();

    // Selecting the same parameter a second time must give the same state as the first.
    for (int attempt = 0; attempt < 2; ++attempt) {  // selecting again gives the same state
        Select(ui, k);
        QCOMPARE(window.SelectedParameter(), k);
        QCOMPARE(ui.chartFrame->title(), caption);
        for (int j = 1; j <= 27; ++j) {
            // Only the selected parameter's box is pale yellow and only its selector is checked.
            QCOMPARE(BackColour(ui.ValueBox(j)), j == k ? kPaleYellow : kWhite);
            QCOMPARE(ui.Selector(j)->isChecked(), j == k);
        }
        const toolkit::Chart& chart = *ui.chart;
        // One row per stored beacon: 3 after the Open, 0 before any file.
        QCOMPARE(chart.RowCount(), plotted.size());
        for (int i = 1; i <= chart.RowCount(); ++i) {
            QCOMPARE(chart.CellValue(i), plotted[i - 1]);
        }
        // Neither the shown beacon nor the scroll position moves.
        QCOMPARE(ui.scrollBar->Value(), 2);
        QCOMPARE(ui.ValueBox(1)->text(), shownBefore);
    }
}

void MainWindowTest::checkBoxTogglesBarsAndLine() {
    Workspace workspace;
    MainWindow window(workspace.Services());
    const WindowControls ui(window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    workspace.dialog.Choose(workspace.Write("a.kss", Pass(3, 100, "")));
    ui.open->trigger();
    QVERIFY(PassEnds(window));
    Select(ui, 6);
    const toolkit::Chart& chart = *ui.chart;

    const auto toggle = [&ui] {
        QCheckBox* box = ui.bars;
        // Clicks near the left edge at mid-height, inside the check box whatever its caption's
        // width.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
    };
    toggle();
    QVERIFY(!ui.bars->isChecked());
    QCOMPARE(chart.Kind(), toolkit::ChartKind::Line);
    // Lines are drawn with a pen of 100, which must come out at least three times as many pixels
    // wide as the bars' pen of 1.
    QCOMPARE(chart.PenWidth(), 100.0f);
    QVERIFY(toolkit::Chart::PenPixels(100.0f) >= 3 * toolkit::Chart::PenPixels(1.0f));
    QCOMPARE(chart.RowCount(), 3);
    // Beacon 2's value, 1.0, is the same in both kinds; the selection and the caption stay too.
    QCOMPARE(chart.CellValue(2), 1.0);
    QCOMPARE(window.SelectedParameter(), 6);
    QCOMPARE(ui.chartFrame->title(), "Battery Voltage");
    toggle();
    QCOMPARE(chart.Kind(), toolkit::ChartKind::Bar);
    QCOMPARE(chart.PenWidth(), 1.0f);
    QCOMPARE(chart.CellValue(2), 1.0);
}

void MainWindowTest::valuesUseTheLocaleDecimalSeparator_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("battery");
    // Beacon 2's battery voltage, 1.00, printed with the default locale's decimal separator.
    QTest::newRow("point") << QLocale(QLocale::English, QLocale::UnitedStates) << "1.00";
    QTest::newRow("comma") << QLocale(QLocale::German, QLocale::Germany) << "1,00";
}

void MainWindowTest::valuesUseTheLocaleDecimalSeparator() {
    QFETCH(QLocale, locale);
    QFETCH(QString, battery);
    // Set before the window is built; init puts the C locale back for the next test.
    QLocale::setDefault(locale);
    Workspace workspace;
    MainWindow window(workspace.Services());
    const WindowControls ui(window);
    workspace.dialog.Choose(workspace.Write("a.kss", Pass(2, 100, "")));
    ui.open->trigger();
    QVERIFY(PassEnds(window));
    // Beacon 2 is the one with 1 V, as selectingAParameter plots 0, 1 and 2 for the battery.
    ui.scrollBar->SetValue(2);
    QCOMPARE(ui.ValueBox(6)->text(), battery);
}

// Handlers in the middle of a pass: each runs as the window takes the first ten of the 200
// beacons, while the pass reads the long record after them.

void MainWindowTest::scrollDuringPass() {
    Workspace workspace;
    MainWindow window(workspace.Services());
    const WindowControls ui(window);
    workspace.dialog.Choose(WriteLongPass(workspace, "a.kss"));
    QString counterDuring;
    QString valueDuring;
    bool busyDuring = false;
    int storedDuring = -1;
    // The handler runs inside the pass, at the first progress signal with at least 10 beacons
    // stored.
    WhenStored(window, 10, [&] {
        storedDuring = window.State().BeaconCount;
        // 150 lies past what is stored yet; the counter names it over the count stored so far.
        ui.scrollBar->SetValue(150);
        counterDuring = ui.counter->text();
        valueDuring = ui.ValueBox(1)->text();
        busyDuring = window.cursor().shape() == Qt::WaitCursor;
    });
    ui.open->trigger();
    QVERIFY(PassEnds(window));

    // A count below 150 proves the handler ran before beacon 150 was stored.
    QVERIFY(storedDuring >= 10 && storedDuring < 150);
    QCOMPARE(counterDuring, QString("#150 / %1").arg(storedDuring));
    QCOMPARE(valueDuring, "0");  // entry 150 as it stands: never written yet
    // The wait cursor shows while the pass runs.
    QVERIFY(busyDuring);
    // The pass ends showing beacon 1, and the counter and the scroll bar name it.
    QCOMPARE(ui.counter->text(), "#1 / 200");
    // At its end the pass sets the scroll bar back to 1, whatever the handler did.
    QCOMPARE(ui.scrollBar->Value(), 1);
    QCOMPARE(ui.ValueBox(1)->text(), "100");
    QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
}

void MainWindowTest::selectionDuringPass() {
    Workspace workspace;
    MainWindow window(workspace.Services());
    const WindowControls ui(window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    workspace.dialog.Choose(WriteLongPass(workspace, "a.kss"));
    int rowsDuring = -1;
    int storedDuring = -1;
    WhenStored(window, 10, [&] {
        storedDuring = window.State().BeaconCount;
        // A selection during the pass plots only what is stored so far.
        Select(ui, 6);
        rowsDuring = ui.chart->RowCount();
    });
    ui.open->trigger();
    QVERIFY(PassEnds(window));

    QVERIFY(storedDuring >= 10 && storedDuring < 200);
    // The chart had one row for each beacon stored when the handler ran.
    QCOMPARE(rowsDuring, storedDuring);
    QCOMPARE(window.SelectedParameter(), 1);  // the pass selects parameter 1 at its end
    // The pass's own selection of parameter 1 undoes the choice of parameter 6.
    QVERIFY(!ui.Selector(6)->isChecked());
    QCOMPARE(BackColour(ui.ValueBox(6)), kWhite);
    QCOMPARE(ui.chart->RowCount(), 200);
    // The last beacon's command is 299: 110 + 189, after the first ten from 100.
    QCOMPARE(ui.chart->CellValue(200), 299.0);
}

void MainWindowTest::toggleBeforeFirstSelectionDuringPass() {
    Workspace workspace;
    MainWindow window(workspace.Services());
    const WindowControls ui(window);
    workspace.dialog.Choose(WriteLongPass(workspace, "a.kss"));
    int rowsDuring = -1;
    WhenStored(window, 10, [&] {
        // The toggle must still work with no parameter selected and nothing plotted.
        ui.bars->click();  // no parameter selected yet
        rowsDuring = ui.chart->RowCount();
    });
    ui.open->trigger();
    QVERIFY(PassEnds(window));

    // With no parameter selected, the chart stays empty even after the toggle.
    QCOMPARE(rowsDuring, 0);
    // The toggle is kept: the chart ends in lines with all 200 rows.
    QCOMPARE(ui.chart->Kind(), toolkit::ChartKind::Line);
    QCOMPARE(ui.chart->RowCount(), 200);
}

void MainWindowTest::secondOpenDuringPassIsRefused() {
    Workspace workspace;
    MainWindow window(workspace.Services());
    const WindowControls ui(window);
    // Two answers are queued in order; the first Open takes a.kss, and the refusals leave b.kss
    // for the Open after the pass.
    workspace.dialog.Choose(WriteLongPass(workspace, "a.kss"));
    workspace.dialog.Choose(workspace.Write("b.kss", Pass(5, 200, "")));
    bool enabledDuring = true;
    WhenStored(window, 10, [&] {
        enabledDuring = ui.open->isEnabled();
        // Both the action and a direct OnOpen call are tried; neither may ask the dialog.
        ui.open->trigger();
        window.OnOpen();
    });
    ui.open->trigger();
    QVERIFY(PassEnds(window));

    // The Open action is disabled while the pass runs.
    QVERIFY(!enabledDuring);
    QCOMPARE(workspace.dialog.requests.size(), 1);
    // 200 beacons: the long pass ran to its end, not cut short by the second Open.
    QCOMPARE(window.State().BeaconCount, 200);
    QVERIFY(ui.open->isEnabled());
    ui.open->trigger();  // usable again after the pass
    QVERIFY(PassEnds(window));
    QCOMPARE(workspace.dialog.requests.size(), 2);
    // The Open after the pass takes the queued b.kss, with its 5 beacons.
    QCOMPARE(window.State().BeaconCount, 5);
}

void MainWindowTest::capturesGivenOpenAsOneCommand() {
    Workspace workspace;
    const QString a = workspace.Write("a.kss", Pass(2, 100, ""));
    const QString b = workspace.Write("b.kss", Pass(3, 200, "2024-05-17 13:45:00.000 UTC"));
    MainWindow window(workspace.Services());
    const WindowControls ui(window);
    // OpenCaptures takes the paths without the dialog, in the order given: b, then a.
    window.OpenCaptures({b, a});
    QVERIFY(PassEnds(window));

    QVERIFY(workspace.dialog.requests.isEmpty());
    QCOMPARE(window.FileQueue(), (QStringList{b, a}));
    QCOMPARE(window.CurrentFile(), a);
    QCOMPARE(ui.statusLine->text(), a);
    QCOMPARE(window.State().BeaconCount, 5);
    QCOMPARE(ui.counter->text(), "#1 / 5");
    QCOMPARE(ui.chart->RowCount(), 5);
    const QList<double> commands = {200, 201, 202, 100, 101};  // numbered on across the files
    for (int i = 1; i <= 5; ++i) {
        QCOMPARE(ui.chart->CellValue(i), commands[i - 1]);
    }
    // A timestamp carries over into the next file, as in one Open command.
    ui.scrollBar->SetValue(5);
    // Beacon 5 comes from a.kss, which has no timestamp of its own, yet shows b.kss's.
    QCOMPARE(ui.timestamp->text(), "\t2024-05-17 13:45:00.000 UTC");

    // File > Open with a cancelled dialog decodes the same files again.
    workspace.dialog.Cancel();
    ui.open->trigger();
    QVERIFY(PassEnds(window));
    QCOMPARE(window.State().BeaconCount, 5);
    // 5 + 5 = 10 beacon lines after the same files are decoded again.
    QCOMPARE(window.Logs().BeaconLines(), 10u);
}

void MainWindowTest::statusLineSaysWhenTheTableIsFull() {
    Workspace workspace;
    // 2 + 32766 = 32768 beacons, one more than the table's 32767 entries.
    const QString small = workspace.Write("small.kss", GenerateSampleCapture({.beacons = 2}));
    const QString large = workspace.Write("large.kss", GenerateSampleCapture({.beacons = 32766}));
    MainWindow window(workspace.Services());
    const WindowControls ui(window);
    window.OpenCaptures({small, large});
    QVERIFY(PassEnds(window));
    QCOMPARE(window.State().BeaconCount, 32767);
    // The status line says how many of all the beacons are shown instead of naming the file.
    QCOMPARE(ui.statusLine->text(), "32767 of 32768 beacons shown - History shows all");
    // A command whose beacons all fit shows its last file, as always.
    window.OpenCaptures({large});
    QVERIFY(PassEnds(window));
    // 32766 beacons fit, so the status line names the file again.
    QCOMPARE(ui.statusLine->text(), large);
}

void MainWindowTest::valuesOutsideALimitAreMarked() {
    Workspace workspace;
    QFile limits(workspace.directory.filePath("limits.ini"));
    QVERIFY(limits.open(QIODevice::WriteOnly));
    limits.write("Battery Voltage = 6.2 6.6 8.3 8.5\nNonesuch = 1 2 3 4\n");
    limits.close();
    // Beacon 1 holds 4.00 V, beacon 2 7.00 V (counts of 1/6415 V).
    Bytes capture = Beacon(100, 25660);
    Append(capture, Beacon(101, 44905));
    workspace.dialog.Choose(workspace.Write("a.kss", capture));
    MainWindow window(workspace.Services());
    const WindowControls ui(window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The malformed line is said once, at start-up, with the file and the line.
    QCOMPARE(ui.statusLine->WholeText(),
             limits.fileName() + ": line 2: no parameter is called \"Nonesuch\"");
    ui.open->trigger();
    QVERIFY(PassEnds(window));
    Select(ui, 6);

    auto* box = qobject_cast<toolkit::ValueBox*>(ui.ValueBox(6));
    QVERIFY(box != nullptr);
    QCOMPARE(box->text(), "4.00");
    // The mark does not replace the selected box's background.
    QCOMPARE(BackColour(box), kPaleYellow);
    // For 4.00 V, which the tip below calls below the red low limit of 6.2 V, the mark is two
    // down-pointing triangles.
    QCOMPARE(box->MarkArrows(), QString::fromUtf8("\u25BC\u25BC"));
    // The arrows do not push the value out of the box.
    QVERIFY(box->TextFits());
    // The mark is drawn over the selected box's pale yellow, and the hover names the limit.
    const QImage picture = box->grab().toImage();
    int marked = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // Counts pixels of exactly (0xC0, 0, 0); more than 10 of them shows the mark is drawn.
            marked += QColor(picture.pixel(x, y)) == QColor(0xC0, 0x00, 0x00) ? 1 : 0;
        }
    }
    QVERIFY2(marked > 10, qPrintable(QString::number(marked)));
    const QPoint at = box->rect().center();
    QHelpEvent hover(QEvent::ToolTip, at, box->mapToGlobal(at));
    QApplication::sendEvent(box, &hover);
    QCOMPARE(QToolTip::text(), "Battery Voltage 4.00 V is below the red low limit 6.2 V");
    QToolTip::hideText();

    // Within its limits, or a parameter without limits: no mark.
    ui.scrollBar->SetValue(2);
    // 7.00 lies within all four limits given, so nothing is marked.
    QCOMPARE(box->text(), "7.00");
    QCOMPARE(box->MarkArrows(), QString());
    // Parameter 1 has no limits in the file, so it never has a mark.
    QCOMPARE(qobject_cast<toolkit::ValueBox*>(ui.ValueBox(1))->MarkArrows(), QString());
}

void MainWindowTest::historyOpensAWindowOfItsOwn() {
    Workspace workspace;
    // The remembered choice goes to a settings file of the test's own.
    QTemporaryDir settings;
    // Both the settings and the cache go to this test's own folder.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    qputenv("XDG_CACHE_HOME", QFile::encodeName(settings.path()));
    const QString folder = workspace.directory.path() + "/captures";
    QVERIFY(QDir().mkpath(folder));
    workspace.Write("captures/keldar-20240517-000000Z.kss", GenerateSampleCapture({.beacons = 3}));
    QStringList proposed;
    WindowServices services = workspace.Services();
    // historySources stands in for the user's choice of folders: it keeps what was offered and
    // answers with the one captures folder.
    services.historySources = [&](QWidget*, const QStringList& offered) {
        proposed = offered;
        return QStringList{folder};
    };
    MainWindow window(services);
    Find<QAction>(window, "historyAction")->trigger();
    HistoryWindow* history = nullptr;
    // The history window is a top-level widget of its own; the first HistoryWindow found is kept.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        history = history != nullptr ? history : qobject_cast<HistoryWindow*>(widget);
    }
    QVERIFY(history != nullptr);
    QVERIFY(history->isVisible());
    QVERIFY(!proposed.isEmpty());
    // QTRY waits, since the snapshot is not there as soon as the window shows.
    QTRY_VERIFY(history->Snapshot() != nullptr);
    // One entry per beacon of the three generated.
    QCOMPARE(history->Snapshot()->timeline->seconds.size(), std::size_t{3});
    // The choice is remembered for the next time.
    QCOMPARE(RememberedHistorySources(), QStringList{folder});
    // Closes the window so it does not outlive this test.
    history->close();
}

namespace {

// The caller owns the QMimeData returned; DragAndDrop wraps it in a unique_ptr.
QMimeData* UrlData(const QList<QUrl>& urls) {
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}

// Drags the data over the window and drops it; returns whether the window took the drag.
bool DragAndDrop(MainWindow& window, const QList<QUrl>& urls) {
    // One QMimeData serves both events and is freed once both have been sent.
    std::unique_ptr<QMimeData> data(UrlData(urls));
    const QPoint at(100, 100);
    // Whether the window accepts the enter event decides the result; the drop is sent either way.
    QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
    return enter.isAccepted();
}

}  // namespace

void MainWindowTest::dropsOpenAsOneCommand() {
    Workspace workspace;
    const QString a = workspace.Write("a.kss", Pass(2, 100, ""));
    const QString b = workspace.Write("b.kss", Pass(3, 200, ""));
    MainWindow window(workspace.Services());
    const WindowControls ui(window);
    QVERIFY(window.acceptDrops());

    // A drag with only a web URL is refused: nothing queued, no frame line logged.
    QVERIFY(!DragAndDrop(window, {QUrl("https://example.org/a.kss")}));
    QVERIFY(window.FileQueue().isEmpty());
    QCOMPARE(window.Logs().FrameLines(), 0u);

    // The web URL is skipped, and the local files are kept in the order dropped: b, then a.
    QVERIFY(DragAndDrop(window, {QUrl::fromLocalFile(b), QUrl("https://example.org/x.kss"),
                                 QUrl::fromLocalFile(a)}));
    QVERIFY(PassEnds(window));
    QCOMPARE(window.FileQueue(), (QStringList{b, a}));
    QCOMPARE(window.State().BeaconCount, 5);
    // Row 4 is a.kss's first beacon, 100, after b.kss's three.
    QCOMPARE(ui.chart->CellValue(4), 100.0);
    QVERIFY(workspace.dialog.requests.isEmpty());
}

void MainWindowTest::counterScrollBarAndGridNameOneBeaconAfterAnOpen_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("File > Open") << "dialog";
    QTest::newRow("a drop") << "drop";
    QTest::newRow("the command line") << "command line";
}

void MainWindowTest::counterScrollBarAndGridNameOneBeaconAfterAnOpen() {
    QFETCH(QString, way);
    Workspace workspace;
    MainWindow window(workspace.Services());
    const WindowControls ui(window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Opens the named files by the way of this data row; every way must end in the same state.
    const auto open = [&](const QStringList& names) {
        QStringList paths;
        QList<QUrl> urls;
        for (const QString& name : names) {
            paths.append(workspace.directory.filePath(name));
            urls.append(QUrl::fromLocalFile(paths.back()));
        }
        if (way == "dialog") {
            workspace.dialog.Choose(workspace.Selection(names));
            ui.open->trigger();
        } else if (way == "drop") {
            QVERIFY(DragAndDrop(window, urls));
        } else {
            window.OpenCaptures(paths);
        }
        QVERIFY(PassEnds(window));
    };
    // The scroll bar's right arrow, clicked.
    const auto stepRight = [&] {
        // The style option copies the bar's range and position, so the style reports the arrow
        // where the bar draws it.
        QStyleOptionSlider option;
        option.initFrom(ui.scrollBar);
        option.orientation = Qt::Horizontal;
        option.minimum = ui.scrollBar->minimum();
        option.maximum = ui.scrollBar->maximum();
        option.sliderPosition = ui.scrollBar->value();
        option.sliderValue = ui.scrollBar->value();
        // The right arrow's rectangle in the bar's own coordinates; its centre is clicked.
        const QRect arrow = ui.scrollBar->style()->subControlRect(
            QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, ui.scrollBar);
        QTest::mouseClick(ui.scrollBar, Qt::LeftButton, {}, arrow.center());
    };
    // Counter, scroll bar and box 1 must all name the same beacon.
    const auto agree = [&](int beacon, int count, int commands) {
        QCOMPARE(ui.counter->text(), QString("#%1 / %2").arg(beacon).arg(count));
        QCOMPARE(ui.scrollBar->Value(), beacon);
        QCOMPARE(ui.ValueBox(1)->text(), QString::number(commands));
    };
    // The captures are written after the lambdas and before the first open.
    workspace.Write("a.kss", Pass(3, 100, ""));
    workspace.Write("b.kss", Pass(40, 200, ""));
    workspace.Write("c.kss", Pass(40, 300, ""));
    workspace.Write("d.kss", Pass(60, 400, ""));

    open({"a.kss"});
    stepRight();
    agree(2, 3, 101);
    // Two more captures, from beacon 2 of the one before: the grid shows beacon 1 of them.
    open({"b.kss", "c.kss"});
    // 40 + 40 = 80 beacons, commands 200 to 239 and then 300 to 339; the grid starts again at
    // beacon 1.
    agree(1, 80, 200);
    stepRight();
    agree(2, 80, 201);
    ui.scrollBar->SetValue(80);
    // Beacon 80 is c.kss's last: 300 + 39 = 339.
    agree(80, 80, 339);
    open({"d.kss"});
    // A new command starts again at beacon 1, here of 60.
    agree(1, 60, 400);
}

void MainWindowTest::dropDuringPassIsRefused() {
    Workspace workspace;
    const QString a = WriteLongPass(workspace, "a.kss");
    const QString b = workspace.Write("b.kss", Pass(5, 200, ""));
    MainWindow window(workspace.Services());
    const WindowControls ui(window);
    bool takenDuring = true;
    bool decodingDuring = false;
    WhenStored(window, 10, [&] {
        // Decoding shows that the drag comes in the middle of the pass.
        decodingDuring = window.Decoding();
        takenDuring = DragAndDrop(window, {QUrl::fromLocalFile(b)});
    });
    window.OpenCaptures({a});
    QVERIFY(PassEnds(window));

    QVERIFY(decodingDuring);
    QVERIFY(!takenDuring);
    // Only a.kss is queued; the refused drop added nothing.
    QCOMPARE(window.FileQueue(), QStringList{a});
    QCOMPARE(window.State().BeaconCount, 200);
    // 200 beacon lines, all from a.kss.
    QCOMPARE(window.Logs().BeaconLines(), 200u);
    QVERIFY(DragAndDrop(window, {QUrl::fromLocalFile(b)}));  // taken again after the pass
    QVERIFY(PassEnds(window));
    QCOMPARE(window.State().BeaconCount, 5);
}

void MainWindowTest::tlmFileMenuFollowsTheStoredBeacons() {
    Workspace workspace;
    const QString a = WriteLongPass(workspace, "a.kss");
    const QString empty = workspace.Write("empty.kss", {});
    MainWindow window(workspace.Services());
    const WindowControls ui(window);
    // The menu title and both items must agree; a disagreement stops the run with qFatal, since
    // the check lives in a lambda that returns a value.
    const auto enabled = [&ui] {
        const bool title = ui.tlmFileMenu->menuAction()->isEnabled();
        if (ui.writeCsv->isEnabled() != title || ui.writeTlm->isEnabled() != title) {
            qFatal("the TLM File menu's title and items disagree");
        }
        return title;
    };
    QCOMPARE(ui.tlmFileMenu->title(), "TLM File");
    QCOMPARE(ui.writeCsv->text(), "Write CSV File");
    QCOMPARE(ui.writeTlm->text(), "Write TLM File");
    // Disabled while nothing is stored.
    QVERIFY(!enabled());

    bool enabledDuring = true;
    bool decodingDuring = false;
    WhenStored(window, 10, [&] {
        decodingDuring = window.Decoding();
        enabledDuring = enabled();
    });
    window.OpenCaptures({a});
    QVERIFY(PassEnds(window));
    QVERIFY(decodingDuring);
    // Disabled while the pass runs, enabled once beacons are stored.
    QVERIFY(!enabledDuring);
    QVERIFY(enabled());

    window.OpenCaptures({empty});
    QVERIFY(PassEnds(window));
    // The empty capture stores no beacon, so the menu turns off again.
    QVERIFY(!enabled());
    window.OpenCaptures({a});
    QVERIFY(PassEnds(window));
    QVERIFY(enabled());
    workspace.dialog.TooLarge();  // nothing decoded, no beacon stored
    ui.open->trigger();
    QVERIFY(PassEnds(window));
    // The refused selection leaves no beacon stored, so the menu is disabled.
    QVERIFY(!enabled());
}

void MainWindowTest::chartDescribesTheBeaconUnderThePointer_data() {
    QTest::addColumn<QString>("timestamp");
    QTest::addColumn<int>("k");
    QTest::addColumn<double>("plotted");  // beacon 2's value
    QTest::addColumn<QString>("text");
    // The tip reads the beacon number, its timestamp, then the parameter's name with its value and
    // unit.
    QTest::newRow("value with unit")
        << "2024-05-17 12:34:56.789 UTC" << 6 << 1.0
        << "Beacon 2\n2024-05-17 12:34:56.789 UTC\nBattery Voltage: 1.00 V";
    // With no timestamp, its line is left out; mode has no unit and shows its name, SCIENCE.
    QTest::newRow("a name, no unit, no timestamp")
        << "" << 23 << 4.0 << "Beacon 2\nSpacecraft Mode: SCIENCE";
    // Markup in a timestamp must come out as the same characters.
    QTest::newRow("markup in a timestamp stays text")
        << "<b>2024-05-17 12:34</b> &xx" << 1 << 101.0
        << "Beacon 2\n<b>2024-05-17 12:34</b> &xx\nCmds since boot: 101";
}

void MainWindowTest::chartDescribesTheBeaconUnderThePointer() {
    QFETCH(QString, timestamp);
    QFETCH(int, k);
    QFETCH(double, plotted);
    QFETCH(QString, text);
    // English (US) formats 1.00 with a point, as the expected tip text has it.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Workspace workspace;
    MainWindow window(workspace.Services());
    const WindowControls ui(window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // An empty timestamp string gives beacons without a timestamp.
    window.OpenCaptures({workspace.Write("a.kss", Pass(3, 100, timestamp.toStdString()))});
    QVERIFY(PassEnds(window));
    Select(ui, k);
    // Refresh lays out the axes, so coordToPixel gives the pixels as drawn.
    ui.chart->Refresh();
    // Halfway up beacon 2's bar.
    const QPoint at(qRound(ui.chart->xAxis->coordToPixel(2)),
                    qRound(ui.chart->yAxis->coordToPixel(plotted / 2)));
    // ToolTipAt gives the plain text of the tip at that point.
    QCOMPARE(ui.chart->ToolTipAt(at), text);

    QHelpEvent hover(QEvent::ToolTip, at, ui.chart->mapToGlobal(at));
    QCoreApplication::sendEvent(ui.chart, &hover);
    // The tip shown holds the last line HTML-escaped, so markup from a beacon stays text.
    QVERIFY2(QToolTip::text().contains(text.split('\n').back().toHtmlEscaped()),
             qPrintable(QToolTip::text()));
    // The timestamp's <b> must never reach the tip as markup.
    QVERIFY(!QToolTip::text().contains("<b>2024"));
    QToolTip::hideText();

    // While the next Open fills the table, the chart still shows the beacons before: it
    // describes none of them rather than the new ones.
    bool decoding = false;
    QString during = QStringLiteral("not asked");
    // Asks for the tip at the same point while the next Open is storing beacons.
    WhenStored(window, 10, [&] {
        decoding = window.Decoding();
        during = ui.chart->ToolTipAt(at);
    });
    window.OpenCaptures({WriteLongPass(workspace, "b.kss")});
    QVERIFY(PassEnds(window));
    QVERIFY(decoding);
    // An empty text: the chart describes no beacon rather than a new one.
    QCOMPARE(during, QString());
}

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
