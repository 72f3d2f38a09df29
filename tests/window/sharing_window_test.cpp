// SPDX-License-Identifier: GPL-3.0-or-later
// Sharing with SatNOGS while the window receives, against a local KISS server and a local
// SiDS server on 127.0.0.1: the counts in the status line, nothing sent while sharing is off,
// and the dialog's checks.

#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include "keldar_version.h"
#include "live_receiver.h"
#include "live_sharing.h"
#include "local_http_server.h"
#include "local_modem.h"
#include "receive_dialog.h"
#include "sharing_box.h"
#include "sids_spool.h"
#include "window_fixture.h"

namespace keldar::testing {
namespace {

ReceiveSettings Sharing(quint16 port, const QString& folder, const QUrl& server, bool on) {
    ReceiveSettings settings{QStringLiteral("127.0.0.1"), port, folder};
    settings.share = on;
    settings.sharing.serverUrl = server;
    settings.sharing.callsign = QStringLiteral("DL1ABC-7");
    settings.sharing.latitude = 52.5;
    settings.sharing.longitude = 13.4;
    settings.sharing.noradId = QStringLiteral("99999");
    return settings;
}

// What each test of a receiving window needs: its files, a modem and a SiDS server.
struct Station {
    // Members are built in the order declared: the server exists before `listening` calls Listen
    // on it, and the workspace before `folder` uses its directory.
    Workspace workspace;
    Modem modem;
    LocalHttpServer server;
    // The result of Listen is kept so that each test fails at once with QVERIFY when the server
    // could not listen, rather than waiting for requests that cannot arrive.
    bool listening = server.Listen();
    QString folder = workspace.directory.filePath("captures");

    WindowServices Services(bool share) {
        return workspace.ReceivingServices(Sharing(modem.Port(), folder, server.url(), share));
    }
};

}  // namespace

class SharingWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    }
    void receivedFramesAreSharedAndCounted();
    void nothingIsSentWhileSharingIsOff();
    void aSpoolInUseLeavesReceivingOn();
    void dialogRefusesAnIncompleteStationAndRemembersTheFields();

private:
    QTemporaryDir m_settingsDir;
};

// A pass of three beacons received with sharing on: each frame becomes one request accepted by the
// local server, and the status line adds the shared and waiting counts after the capture path.
void SharingWindowTest::receivedFramesAreSharedAndCounted() {
    Station station;
    QVERIFY(station.listening);
    MainWindow window(station.Services(true));
    const WindowControls ui(window);

    Find<QAction>(window, "receiveAction")->trigger();
    QVERIFY(window.Sharing() != nullptr);
    QVERIFY(WaitFor([&] { return station.modem.Connected(); }));
    QVERIFY(WaitFor([&] { return ui.statusLine->text().startsWith("Receiving from"); }));
    // WholeText rather than text, because the line may shorten the capture path it shows; here the
    // counts must come right after the full path.
    QVERIFY2(ui.statusLine->WholeText().endsWith(
                 " - 0 beacons - " + QDir::toNativeSeparators(window.Receiver().CapturePath()) +
                 " - 0 frames shared, 0 waiting"),
             qPrintable(ui.statusLine->text()));

    station.modem.Send(Pass(3, 100, "2024-05-17 12:00:01.000 UTC"));
    QVERIFY(WaitFor([&] { return ui.counter->text() == "#3 / 3"; }));
    QVERIFY2(
        WaitFor([&] { return ui.statusLine->text().endsWith(" - 3 frames shared, 0 waiting"); }),
        qPrintable(ui.statusLine->text()));
    // Three beacons sent, three bodies accepted: each frame is shared once and none is left
    // waiting.
    QCOMPARE(station.server.accepted().size(), 3);
    // The first dated by the modem's timestamp record before it, the others by their reception.
    int modemDated = 0;
    for (const QByteArray& body : station.server.accepted()) {
        // Each match adds 1, so exactly one body has the modem's time 12:00:01.000 UTC, written as
        // ISO 8601 with Z and with each ':' encoded as %3A.
        modemDated += body.contains("&timestamp=2024-05-17T12%3A00%3A01.000Z&");
        // Every body begins with the NORAD id, the callsign and a timestamp, and ends with the
        // position (13.4 as 13.4E, 52.5 as 52.5N) and the program's version text.
        QVERIFY2(body.startsWith("noradID=99999&source=DL1ABC-7&timestamp="), body.constData());
        QVERIFY2(body.endsWith("&locator=longLat&longitude=13.4E&latitude=52.5N&version=" +
                               QByteArray(kVersionText)),
                 body.constData());
    }
    QCOMPARE(modemDated, 1);
    // The spool for frames to share is a sids-spool folder inside the capture folder.
    QVERIFY(QDir(QDir(station.folder).filePath("sids-spool")).exists());

    Find<QAction>(window, "stopReceivingAction")->trigger();
    QVERIFY2(ui.statusLine->text().startsWith("Stopped receiving - 3 beacons - ") &&
                 ui.statusLine->text().endsWith(" - 3 frames shared, 0 waiting"),
             qPrintable(ui.statusLine->text()));
    // Stopping also ends sharing: Sharing() is null again.
    QVERIFY(window.Sharing() == nullptr);
}

// With share off, the same reception makes no request, shows no sharing counts and creates no
// spool folder.
void SharingWindowTest::nothingIsSentWhileSharingIsOff() {
    Station station;
    QVERIFY(station.listening);
    MainWindow window(station.Services(false));
    const WindowControls ui(window);

    Find<QAction>(window, "receiveAction")->trigger();
    QVERIFY(window.Sharing() == nullptr);
    QVERIFY(WaitFor([&] { return station.modem.Connected(); }));
    station.modem.Send(Pass(2, 100, "2024-05-17 12:00:01.000 UTC"));
    QVERIFY(WaitFor([&] { return ui.counter->text() == "#2 / 2"; }));
    // A 200 ms pause after the beacons are shown, so that a request made in the background would
    // have reached the server before the check that none came.
    QTest::qWait(200);
    QVERIFY(station.server.requests().isEmpty());
    QVERIFY(!ui.statusLine->text().contains("shared"));
    QVERIFY(!QDir(QDir(station.folder).filePath("sids-spool")).exists());
}

void SharingWindowTest::aSpoolInUseLeavesReceivingOn() {
    Station station;
    QVERIFY(station.listening);
    // This spool is opened first and stays open, so the window finds the same folder already in
    // use when it starts sharing.
    SidsSpool other(QDir(station.folder).filePath("sids-spool"));  // keldar-receive, say
    QString error;
    QVERIFY2(other.Open(&error), qPrintable(error));
    MainWindow window(station.Services(true));

    // Receiving still starts; only sharing is left out, and the user is told once.
    Find<QAction>(window, "receiveAction")->trigger();
    QVERIFY(window.Receiving());
    QVERIFY(window.Sharing() == nullptr);
    const QStringList& shown = station.workspace.messages.shown;
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown[0].contains("in use by another program") &&
                 shown[0].endsWith("The window receives without sharing."),
             qPrintable(shown[0]));
}

// Remembered fields fill the dialog but the switch comes back off; OK is refused while the station
// lacks a NORAD id, and the problem label follows each edit of the fields.
void SharingWindowTest::dialogRefusesAnIncompleteStationAndRemembersTheFields() {
    ReceiveSettings remembered =
        Sharing(8001, "/srv/captures", QUrl("https://db.example/api/"), false);
    // Without the NORAD id the remembered station is incomplete.
    remembered.sharing.noradId.clear();
    remembered.Save();

    ReceiveDialog dialog(ReceiveSettings::Load());
    auto* sharing = Find<SharingBox>(dialog, "sharingBox");
    auto* problem = Find<QLabel>(dialog, "sharingProblem");
    QVERIFY(!sharing->IsOn());  // off, whatever was remembered
    QCOMPARE(Find<QLineEdit>(dialog, "callsignBox")->text(), QString("DL1ABC-7"));
    QCOMPARE(Find<QLineEdit>(dialog, "latitudeBox")->text(), QString("52.5"));
    QCOMPARE(Find<QLineEdit>(dialog, "serverBox")->text(), QString("https://db.example/api/"));

    sharing->setChecked(true);
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));  // still open
    QVERIFY2(problem->text().startsWith("Cannot share: the satellite's catalogue"),
             qPrintable(problem->text()));

    // The reason follows the fields as they change.
    auto* latitude = Find<QLineEdit>(dialog, "latitudeBox");
    // With the latitude empty as well, the latitude is named instead of the catalogue number: one
    // problem is shown at a time, the latitude before the catalogue number.
    latitude->clear();
    QVERIFY2(problem->text().startsWith("Cannot share: a latitude"), qPrintable(problem->text()));
    QTest::keyClicks(latitude, "52.5");
    QVERIFY2(problem->text().startsWith("Cannot share: the satellite's catalogue"),
             qPrintable(problem->text()));
    QTest::keyClicks(Find<QLineEdit>(dialog, "noradBox"), "99999");
    // Once nothing is missing, the label is emptied and hidden, and OK accepts.
    QCOMPARE(problem->text(), QString());
    QVERIFY(problem->isHidden());
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const ReceiveSettings chosen = dialog.Settings();
    QVERIFY(chosen.share);
    QCOMPARE(chosen.sharing.noradId, QString("99999"));
    // The fields are saved but the switch is not: the NORAD id comes back, and share comes back
    // false.
    chosen.Save();
    QCOMPARE(ReceiveSettings::Load().sharing.noradId, QString("99999"));
    QVERIFY(!ReceiveSettings::Load().share);
}

}  // namespace keldar::testing

QTEST_MAIN(keldar::testing::SharingWindowTest)
#include "sharing_window_test.moc"
